// The event list window: grid mirror, selection, drag copy, deletion, the
// file commands and the device buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "events/frm_regist.h"
#include "shell/event_actions.h"
#include "support/sim_device.h"
#include "support/ui_harness.h"
#include "ui/ui_setup.h"

namespace lintor::test {
namespace {

// The window alone, on the scripted device; its device buttons run the
// program's own actions, cmdGraph is logged.
struct RegistFixture : ::testing::Test {
    // Each test gets the window over a scripted DeviceDouble on the fake transport. The window's
    // file dialog is replaced, so tests queue its answers in chosen and read its requests in
    // dialogs.
    FakeTransport port;
    DeviceDouble device;
    FakeOperator op;
    AppState state;
    Link link{port};
    // The graph callback writes here, and so does the EditorStub in the double-click test, so
    // editor and graph requests appear in one ordered list.
    std::vector<std::string> opened;  // what the list asked of the editor and the graph program
    DeviceEventActions actions{state, link, op,
                               [this](int n) { opened.push_back("graph " + std::to_string(n)); }};
    WindowRegistry registry{WindowContext{state, link, op, nullptr}};
    std::unique_ptr<frmRegist> w;
    QTemporaryDir dir;
    std::vector<FileDialogRequest> dialogs;
    std::deque<QString> chosen;  // answers of the file dialog ("" = cancel)

    void SetUp() override {
        device.attach(port);
        // Set before the window is built from the context, so its device buttons run these
        // actions.
        registry.context().actions = &actions;
        w = std::make_unique<frmRegist>(registry.context());
        // Each request is recorded, then answered with the next queued path. An empty queue
        // answers an empty string, which the window takes as a cancel.
        w->fileDialog = [this](const FileDialogRequest& r) {
            dialogs.push_back(r);
            QString path;
            if (!chosen.empty()) {
                path = chosen.front();
                chosen.pop_front();
            }
            return path;
        };
        w->show();
    }

    QWidget* viewport() { return w->grid()->viewport(); }
    // Centre of a grid cell (row 1..62), in viewport coordinates.
    QPoint at(int row, int col) {
        QTableWidget* g = w->grid();
        g->scrollToItem(g->item(row - 1, col));
        QRect r = g->visualItemRect(g->item(row - 1, col));
        return r.center();
    }
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods) {
        // Positions are viewport-local, and the global position is derived from them. sendEvent
        // delivers synchronously, so effects can be checked right after each call.
        QMouseEvent e(type, pos, viewport()->mapToGlobal(pos), button, buttons, mods);
        QApplication::sendEvent(viewport(), &e);
    }
    // Press on one cell, move to another, release there.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods,
              bool* cursorDuringMove = nullptr) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        // The move reports no button changing but the left button still held, as a real drag does.
        // The copy cursor is sampled before the release because it is off afterwards.
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        if (cursorDuringMove) *cursorDuringMove = w->copyCursorShown();
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    // Category 0 with flags 2 renders as an absolute issue row, and IntParams[25] = 1 makes it a
    // graph event. The first command carries the pulse field 000003E8, which is 1000 pulses.
    EventRecord sample() {
        EventRecord e;
        e.Category = 0;
        e.Flags = 2;
        e.Commands[0] = "0A82000000000003E800";
        e.Comment = "テスト";
        e.Graph.IntParams[25] = 1;
        e.Graph.RealParams = {1, 2, 3, 4};
        return e;
    }
};

TEST_F(RegistFixture, GridLayoutTextsAndColours) {
    QTableWidget* g = w->grid();
    EXPECT_EQ(g->objectName(), "msgCommands");
    // 62 event rows in the table, plus the header the window reports as row 0.
    EXPECT_EQ(g->rowCount() + 1, 63);  // plus the fixed header row
    EXPECT_EQ(g->columnCount(), 6);
    const int twips[] = {1000, 1200, 1800, 500, 1800, 3400};
    const char* headers[] = {"", "種別", "動作", "方向", "距離", "コメント"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(g->columnWidth(c), TwipsToPixels(twips[c]));
        EXPECT_EQ(w->cellText(0, c), QString::fromUtf8(headers[c]));
    }
    EXPECT_EQ(w->cellText(1, 0), "イベント01");
    EXPECT_EQ(w->cellText(62, 0), "イベント62");
    EXPECT_EQ(w->windowTitle(), "登録イベント一覧  (新規)");
    EXPECT_EQ(state.gintSelectedRow, 1);
    // Window colours are the model's numbers read as 0xBBGGRR. The model's selection colour
    // 0xFFFFC0 appears here as red 192, green 255, blue 255, and its empty-label 0xC0FFFF appears
    // as 255, 255, 192.
    EXPECT_EQ(w->cellColor(1, 0), QColor(192, 255, 255));  // selected
    EXPECT_EQ(w->cellColor(1, 3), QColor(192, 255, 255));
    EXPECT_EQ(w->cellColor(2, 0), QColor(255, 255, 192));  // empty label
    EXPECT_EQ(w->cellColor(2, 3), QColor(255, 255, 255));
    EXPECT_EQ(state.gtypConfig.RunByEventNo, -1);
    EXPECT_EQ(state.gtypConfig.CurrentDown, -1);
    EXPECT_FALSE(state.gblnIsDataChanged);
    // Distances are right-aligned, everything else left.
    EXPECT_EQ(g->item(4, 4)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(g->item(4, 5)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // The buttons sit where their twips say.
    QPushButton* run = w->button("cmdRun");
    EXPECT_EQ(run->geometry(), QRect(TwipsToPixels(8280), TwipsToPixels(5520), TwipsToPixels(1935),
                                     TwipsToPixels(375)));
    EXPECT_EQ(run->text(), "イベントテスト実行");
    // Windows this build lacks leave their buttons disabled.
    EXPECT_FALSE(w->button("cmdEdit")->isEnabled());
    EXPECT_TRUE(w->button("cmdGraph")->isEnabled());
    EXPECT_FALSE(w->button("cmdORVO")->isEnabled());
    EXPECT_TRUE(w->button("cmdDelete")->isEnabled());
}

TEST_F(RegistFixture, RenderedEventShowsTheModelsTexts) {
    state.gtypEvents[5] = sample();
    state.gtypConfig.MoveUnit = 100;
    w->ReadEvent(5);
    EXPECT_EQ(w->cellText(5, 1), "グラフ");
    EXPECT_EQ(w->cellText(5, 3), "----");
    // 1000 pulses divided by MoveUnit 100 gives 10.000mm. The direction shows "----" because flags
    // 2 makes the row absolute.
    EXPECT_EQ(w->cellText(5, 4), "10.000mm");
    EXPECT_EQ(w->cellText(5, 5), "テスト");
    // The graph label colour 0xFFE0FF, read as red 255, green 224, blue 255.
    EXPECT_EQ(w->cellColor(5, 0), QColor(255, 224, 255));
}

TEST_F(RegistFixture, CtrlDragCopiesTheWholeEventAndMovesTheSelection) {
    state.gtypEvents[3] = sample();
    w->ReadEvent(3);
    // Table row 2 is event 3.
    w->grid()->setCurrentCell(2, 0);  // select event 3
    EXPECT_EQ(state.gintSelectedRow, 3);
    bool cursor = false;
    drag(at(3, 1), at(10, 1), Qt::ControlModifier, &cursor);
    EXPECT_TRUE(cursor);
    EXPECT_FALSE(w->copyCursorShown());
    // The whole record is copied, not only the texts shown in the grid.
    EXPECT_EQ(state.gtypEvents[10], state.gtypEvents[3]);
    EXPECT_EQ(w->cellText(10, 5), "テスト");
    EXPECT_EQ(state.gintSelectedRow, 10);
    EXPECT_EQ(w->cellColor(10, 2), QColor(192, 255, 255));
    EXPECT_EQ(w->cellColor(3, 2), QColor(255, 255, 255));
    EXPECT_TRUE(state.gblnIsDataChanged);  // the copy is offered for saving at close
    // Dragging is switched off again once the drop has been handled.
    EXPECT_FALSE(w->dragEnabled());
}

TEST_F(RegistFixture, CtrlDropOnAnotherColumnOfTheSameRowChangesNothing) {
    state.gtypEvents[3] = sample();
    w->grid()->setCurrentCell(2, 0);
    bool cursor = false;
    // Dropping on column 4 of the same row still shows the copy cursor. Copying the record onto
    // itself leaves it equal to sample() and does not mark the data changed; only the selected
    // column moves to 4.
    drag(at(3, 0), at(3, 4), Qt::ControlModifier, &cursor);
    EXPECT_TRUE(cursor);  // another cell: a copy onto itself
    EXPECT_EQ(state.gtypEvents[3], sample());
    EXPECT_FALSE(state.gblnIsDataChanged);
    EXPECT_EQ(state.gintSelectedCol, 4);
}

TEST_F(RegistFixture, DragWithoutCtrlOnlySelects) {
    state.gtypEvents[3] = sample();
    w->grid()->setCurrentCell(2, 0);
    // Starts true, so the check proves that the cursor stayed off.
    bool cursor = true;
    drag(at(3, 1), at(10, 1), Qt::NoModifier, &cursor);
    EXPECT_FALSE(cursor);
    EXPECT_EQ(state.gtypEvents[10], EventRecord{});
    EXPECT_EQ(state.gintSelectedRow, 10);
}

TEST_F(RegistFixture, ReleaseOverTheHeaderCopiesNothing) {
    state.gtypEvents[3] = sample();
    w->grid()->setCurrentCell(2, 0);
    // Scrolled to the top so that y = -5 lies above the first visible row, over the header.
    w->grid()->scrollToTop();
    const QPoint from = at(3, 1);
    const EventTable before = state.gtypEvents;
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseMove, QPoint(from.x(), -5), Qt::NoButton, Qt::LeftButton,
         Qt::ControlModifier);
    // Leaving the rows hides the copy cursor. A release there copies nothing and keeps event 3
    // selected.
    EXPECT_FALSE(w->copyCursorShown());
    send(QEvent::MouseButtonRelease, QPoint(from.x(), -5), Qt::LeftButton, Qt::NoButton,
         Qt::ControlModifier);
    EXPECT_EQ(state.gtypEvents, before);
    EXPECT_EQ(state.gintSelectedRow, 3);
}

TEST_F(RegistFixture, RightClickSelectsTheRowThenOpensThePopUp) {
    bool popupShown = false;
    int rowWhenShown = 0;
    // The zero timer fires once an event loop runs, which here is the popup's own loop during the
    // release. It records which popup is up and the selected row, then closes the popup so the
    // release returns.
    QTimer::singleShot(0, [&] {
        if (QWidget* p = QApplication::activePopupWidget()) {
            popupShown = p == w->mnuEvent();
            rowWhenShown = state.gintSelectedRow;
            p->close();
        }
    });
    const QPoint p = at(20, 2);
    send(QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // The row is selected on the press, before the menu opens.
    EXPECT_EQ(state.gintSelectedRow, 20);
    send(QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(popupShown);
    EXPECT_EQ(rowWhenShown, 20);
    EXPECT_EQ(state.gintSelectedRow, 20);
    EXPECT_EQ(w->mnuEvent()->title(), "イベント");
}

// An editor that logs what the list asks of it.
class EditorStub : public QWidget, public EventEditorWindow {
public:
    // Keeps a reference to the fixture's opened log, so it has to be unloaded before the fixture
    // goes away.
    explicit EditorStub(std::vector<std::string>& log) : log_(log) {}
    QWidget* widget() override { return this; }
    // Only ReadEvent and SelectCommandBox are logged; the other calls do nothing.
    void ReadEvent(int n) override { log_.push_back("editor " + std::to_string(n)); }
    void SelectCommandBox(int i) override { log_.push_back("box " + std::to_string(i)); }
    void ShowToolWindow() override {}
    void FocusOk() override {}
    void SetSelectedCommand(const std::string&) override {}
    void SetParameterText(const std::string&) override {}
    std::vector<std::string>& log_;
};

TEST_F(RegistFixture, DoubleClickOpensTheEditorOrTheGraphProgram) {
    registry.frmEvents.setFactory([this](WindowContext&) { return new EditorStub(opened); });
    // Rebuilt after the factory is installed, so the window is built with an editor at hand. That
    // is what enables cmdEdit.
    w = std::make_unique<frmRegist>(registry.context());  // built with the editor at hand
    w->show();
    state.gtypEvents[4] = sample();  // a graph event
    const QPoint plain = at(2, 1), graph = at(4, 1);
    // Event 2 is empty and event 4 is a graph event. Each gets press, release, double-click,
    // release, the order a real double click produces.
    for (QPoint p : {plain, graph}) {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // doubleClick() stays set from the double-click event until the next release.
        EXPECT_TRUE(w->doubleClick());
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        EXPECT_FALSE(w->doubleClick());
    }
    // The plain row selects command box 0 and reads event 2 into the editor. The graph row goes
    // only to the graph callback, with event number 4.
    EXPECT_EQ(opened, (std::vector<std::string>{"box 0", "editor 2", "graph 4"}));
    EXPECT_TRUE(w->button("cmdEdit")->isEnabled());
    EXPECT_TRUE(registry.frmEvents.loaded()->IsShown());
    // Unloaded here while opened is still alive, since the stub writes into it.
    registry.frmEvents.unload();
}

TEST_F(RegistFixture, DeleteAsksAndClearsTheEvent) {
    state.gtypEvents[7] = sample();
    w->ReadEvent(7);
    w->grid()->setCurrentCell(6, 0);
    // The operator fake answers questions from this queue, in order.
    op.answers = {Answer::No};
    w->button("cmdDelete")->click();
    ASSERT_EQ(op.messages.size(), 1u);
    // The question names the row's label, イベント07.
    EXPECT_EQ(op.messages[0].text, "「イベント07」を削除します。よろしいですか？");
    EXPECT_EQ(op.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(op.messages[0].icon, Icon::None);
    EXPECT_EQ(state.gtypEvents[7], sample());
    EXPECT_FALSE(state.gblnIsDataChanged);

    op.answers = {Answer::Yes};
    // The Delete key on the grid asks the same question. Answered Yes, it clears the record and
    // its row and marks the data changed.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w->grid(), &del);
    EXPECT_EQ(state.gtypEvents[7], EventRecord{});
    EXPECT_EQ(w->cellText(7, 5), "");
    EXPECT_TRUE(state.gblnIsDataChanged);
}

TEST_F(RegistFixture, SaveLoadRoundTripWithTitlesAndTheRememberedName) {
    state.gtypEvents[1] = sample();
    state.gtypEvents[62].Comment = "最後";
    state.gtypConfig.MoveUnit = 4196;
    state.gtypConfig.DefaultInit = "0900001F4006400007D0";
    state.gblnIsDataChanged = true;
    // The fake dialog returns the name with the suffix, as a dialog with defaultSuffix OVX would.
    const QString path = dir.filePath("first");  // no extension: the dialog adds it
    chosen = {path + ".OVX"};
    w->cmdFileSaveClick();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "イベント設定を名前をつけて保存");
    EXPECT_EQ(dialogs[0].filters,
              (QStringList{"ORVO-7000イベント設定ファイル(*.OVX *.ovx)", "全てのファイル(*.*)"}));
    EXPECT_EQ(dialogs[0].defaultSuffix, "OVX");
    // No file name is proposed while the table has never been saved or loaded.
    EXPECT_EQ(dialogs[0].fileName, "");
    EXPECT_EQ(w->windowTitle(), "登録イベント一覧  first.OVX");
    EXPECT_FALSE(state.gblnIsDataChanged);
    EXPECT_TRUE(w->button("cmdNew")->isEnabled());  // enabled again

    const EventTable saved = state.gtypEvents;
    const DeviceConfig savedConfig = state.gtypConfig;

    // New: nothing unsaved, so no question; everything back to the start.
    state.gblnIsConfigChanged = false;
    w->cmdNewClick();
    // The save cleared gblnIsDataChanged, so New has nothing to ask about.
    EXPECT_TRUE(op.messages.empty());
    EXPECT_EQ(state.gtypEvents, EventTable{});
    EXPECT_EQ(state.gtypConfig, DeviceConfig::StartValues());
    EXPECT_EQ(w->windowTitle(), "登録イベント一覧  (新規)");
    EXPECT_EQ(state.fileName, "");
    EXPECT_TRUE(state.gblnIsConfigChanged);
    EXPECT_EQ(w->cellText(1, 5), "");

    chosen = {path + ".OVX"};
    // Cleared so that the assertion below shows the load setting it.
    state.gblnIsConfigChanged = false;
    w->cmdFileLoadClick();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_FALSE(dialogs[1].save);
    EXPECT_EQ(dialogs[1].title, "イベントファイルの読み込み");
    EXPECT_EQ(state.gtypEvents, saved);
    EXPECT_EQ(state.gtypConfig, savedConfig);
    EXPECT_EQ(w->cellText(1, 5), "テスト");
    EXPECT_EQ(w->cellText(62, 5), "最後");
    EXPECT_EQ(w->windowTitle(), "登録イベント一覧  first.OVX");
    EXPECT_TRUE(state.gblnIsConfigChanged);
    EXPECT_FALSE(state.gblnIsDataChanged);

    // The next save proposes the same file.
    chosen = {""};
    w->cmdFileSaveClick();
    EXPECT_EQ(dialogs.back().fileName, path + ".OVX");
    EXPECT_EQ(w->windowTitle(), "登録イベント一覧  first.OVX");
}

TEST_F(RegistFixture, ANewTableSavedAtOnceIsTheSmallestFile) {
    const QString path = dir.filePath("new.OVX");
    chosen = {path};
    w->cmdFileSaveClick();
    // The exact byte count pins the file layout, so any change to what a save writes shows up
    // here.
    EXPECT_EQ(QFileInfo(path).size(), 9997);
}

TEST_F(RegistFixture, CancellingTheSaveOfferedBeforeLoadStopsTheLoad) {
    state.gtypEvents[2].Comment = "unsaved";
    state.gblnIsDataChanged = true;
    // Yes answers the question of whether to save the unsaved change before loading.
    op.answers = {Answer::Yes};  // save first
    chosen = {""};               // ... but cancel the save dialog
    w->cmdFileLoadClick();
    // The load's own file dialog never opens once the save is cancelled.
    EXPECT_EQ(dialogs.size(), 1u);  // only the save dialog
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(state.gtypEvents[2].Comment, "unsaved");
    EXPECT_TRUE(state.gblnIsDataChanged);
    // Re-enabled even though the load was abandoned.
    EXPECT_TRUE(w->button("cmdFileLoad")->isEnabled());
}

TEST_F(RegistFixture, UnreadableFilesAreReported) {
    chosen = {dir.filePath("missing.OVX")};
    state.gtypEvents[2].Comment = "kept";
    w->ReadEvent(2);
    w->cmdFileLoadClick();
    EXPECT_EQ(op.texts(), std::vector<std::string>{"ファイルロードエラー"});
    EXPECT_EQ(state.gtypEvents[2].Comment, "kept");
    EXPECT_EQ(w->windowTitle(), "登録イベント一覧  (新規)");

    op.messages.clear();
    state.gblnIsDataChanged = true;
    // The folder does not exist, so the save cannot create the file.
    chosen = {dir.filePath("no-such-folder/x.OVX")};
    w->cmdFileSaveClick();
    EXPECT_EQ(op.texts(), std::vector<std::string>{"ファイルセーブエラー"});
    // A failed save leaves the data marked as changed.
    EXPECT_TRUE(state.gblnIsDataChanged);
}

// A load that fails reads into a copy: the table, the settings, the grid,
// the title and the remembered file stay those of the file loaded before.
TEST_F(RegistFixture, AFailedLoadKeepsTheTableTheGridAndTheTitle) {
    // Base is saved and then loaded again, so that the title and the remembered name refer to it
    // before the damaged files are tried.
    state.gtypEvents[1].Comment = "first";
    state.gtypEvents[3].Comment = "third";
    state.gtypConfig.DefaultInit = "0900001F4006400007D0";
    const QString base = dir.filePath("base.OVX");
    chosen = {base};
    w->cmdFileSaveClick();
    const QString cut = dir.filePath("cut.OVX");
    ASSERT_TRUE(QFile::copy(base, cut));
    QFile f(cut);
    ASSERT_TRUE(f.resize(161 + 5 + 161 + 50));  // events 1 and 2, part of event 3
    const QString empty = dir.filePath("empty.OVX");
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    chosen = {base};
    w->cmdFileLoadClick();
    ASSERT_EQ(w->windowTitle(), "登録イベント一覧  base.OVX");
    const EventTable events = state.gtypEvents;
    const DeviceConfig config = state.gtypConfig;

    for (const QString& damaged : {cut, empty}) {
        SCOPED_TRACE(damaged.toStdString());
        op.messages.clear();
        chosen = {damaged};
        w->cmdFileLoadClick();
        EXPECT_EQ(op.texts(), std::vector<std::string>{"ファイルロードエラー"});
        EXPECT_EQ(state.gtypEvents, events);
        EXPECT_EQ(state.gtypConfig, config);
        EXPECT_FALSE(state.gblnIsDataChanged);
        EXPECT_EQ(w->windowTitle(), "登録イベント一覧  base.OVX");
        for (int n : {1, 2, 3}) {
            // The grid still shows the kept table's comments, not anything read from the damaged
            // file.
            EXPECT_EQ(w->cellText(n, 5).toStdString(), state.gtypEvents[n].Comment) << n;
        }
        // An empty answer cancels the save, so only the proposed name is checked.
        chosen = {""};
        w->cmdFileSaveClick();  // the save dialog proposes the file the table is from
        EXPECT_EQ(dialogs.back().fileName, base);
    }
}

// On resize the grid grows by the size change and the buttons move down by the height change. For
// example, 100 wider and 60 higher grows the grid by 100 by 60 and moves cmdRun from top to top +
// 60.
TEST_F(RegistFixture, ResizeRuleMovesButtonsAndGrowsTheGrid) {
    QTableWidget* g = w->grid();
    const QSize load = w->size();
    const QSize grid = g->size();
    const int top = w->button("cmdRun")->y();
    w->resize(load.width() + 100, load.height() + 60);
    EXPECT_EQ(g->width(), grid.width() + 100);
    EXPECT_EQ(g->height(), grid.height() + 60);
    EXPECT_EQ(w->button("cmdRun")->y(), top + 60);
    EXPECT_EQ(w->button("cmdNew")->y(), TwipsToPixels(5040) + 60);
    // Narrower than at load: the grid keeps its last width.
    w->resize(load.width() - 50, load.height());
    EXPECT_EQ(g->width(), grid.width() + 100);
    // Too low for a grid of more than 750 twips: nothing moves.
    w->resize(load.width(), load.height() - grid.height() + TwipsToPixels(700));
    EXPECT_EQ(g->height(), grid.height());
    EXPECT_EQ(w->button("cmdRun")->y(), top);
}

TEST_F(RegistFixture, DeviceButtonsDisableTheWindowWhileTheyRun) {
    // Registration: the window is disabled while the device is talked to.
    bool enabledDuringTraffic = true;
    // The responder sees each command before it is answered. The flag stays true only if cmdRegist
    // and the grid were enabled during every exchange.
    port.responder = [&](const std::string& text) {
        enabledDuringTraffic =
            enabledDuringTraffic && w->button("cmdRegist")->isEnabled() && w->grid()->isEnabled();
        if (text.rfind("CONFIG", 0) == 0 || text.rfind("DELETE", 0) == 0 ||
            text.rfind("REGIST", 0) == 0) {
            // CONFIG, DELETE and REGIST lines are echoed without their trailing CR LF and followed
            // by OK and the prompt. For "DELETE 3E\r\n" the answer is "DELETE 3E\r\nOK\r\n> ".
            // Other lines go to the device double.
            return text.substr(0, text.size() - 2) + "\r\nOK\r\n> ";
        }
        return device.answer(text);
    };
    state.gblnIsConfigChanged = false;
    w->button("cmdRegist")->click();
    EXPECT_FALSE(enabledDuringTraffic);
    EXPECT_TRUE(w->button("cmdRegist")->isEnabled());
    EXPECT_EQ(op.texts().back(), "登録完了");
    EXPECT_NE(std::find(port.texts().begin(), port.texts().end(), "DELETE 3E\r\n"),
              port.texts().end());

    // Test-run of the selected event.
    op.messages.clear();
    device.replies["RUN 07\r\n"] = "RUN 07\r\nOK\r\n> ";
    // Table row 6 is event 7, which is sent as RUN 07.
    w->grid()->setCurrentCell(6, 0);
    w->button("cmdRun")->click();
    EXPECT_EQ(op.texts(), std::vector<std::string>{"イベント実行正常終了。EventNo=07"});
}

TEST_F(RegistFixture, AcquireReplacesTheTableAndForgetsTheFile) {
    SimDevice sim;
    sim.attach(port);
    // The device holds event 1 only.
    for (const char* line : {"SET\r\n", "REGIST 01 00 02 05  0486400000\r\n"}) sim.answer(line);
    state.fileName = "/tmp/old.OVX";
    w->setWindowTitle("登録イベント一覧  old.OVX");
    state.gtypEvents[2].Comment = "gone";
    bool enabledDuringTraffic = false;
    // Wraps the responder that sim.attach installed, so the simulator still answers.
    auto answer = port.responder;
    port.responder = [&](const std::string& text) {
        // The flag is or-ed over every exchange, so it stays false only if cmdAcquire was disabled
        // during all of them.
        enabledDuringTraffic = enabledDuringTraffic || w->button("cmdAcquire")->isEnabled();
        return answer(text);
    };
    w->button("cmdAcquire")->click();
    EXPECT_TRUE(op.messages.empty()) << op.messages.front().text;
    EXPECT_FALSE(enabledDuringTraffic);
    // The record is rebuilt from the REGIST line: its command text, flags 2 and next event 5 match
    // the line's 02 and 05 fields.
    EXPECT_EQ(state.gtypEvents[1].Commands[0], "0486400000");
    EXPECT_EQ(state.gtypEvents[1].Flags, 2);
    EXPECT_EQ(state.gtypEvents[1].NextEvent, 5);
    // Events the device does not hold are cleared, comments included.
    EXPECT_EQ(state.gtypEvents[2].Comment, "");
    EXPECT_EQ(w->cellText(1, 1), "発行　(絶対)");
    EXPECT_EQ(w->cellText(2, 5), "");
    // Acquiring drops the file association: the title shows (新規), fileName is empty, and the table
    // counts as changed.
    EXPECT_EQ(w->windowTitle(), "登録イベント一覧  (新規)");
    EXPECT_EQ(state.fileName, "");
    EXPECT_TRUE(state.gblnIsDataChanged);
    EXPECT_TRUE(w->button("cmdAcquire")->isEnabled());
}

}  // namespace
}  // namespace lintor::test
