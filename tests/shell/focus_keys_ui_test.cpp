// Focus and keys across the windows, as an operator works with them: where
// the focus is after a message box, Enter on a focused button, Delete and
// Tab in the boxes and the grid, entering a box by a click; an editor that
// follows the table when it is replaced under it and browses without
// storing; the builder given back to the editor when the settings close.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "commands/builder.h"
#include "commands/frm_command.h"
#include "events/frm_events.h"
#include "files/event_file_commands.h"
#include "shell/frm_main.h"
#include "support/sim_shell_fixture.h"
#include "ui/gui_operator.h"

namespace lintor::test {
namespace {

// Runs the event loop until `done` holds (at most two seconds).
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QTest::qWait(5);
    return done();
}

struct FocusFixture : SimShellFixture {
    QWidget* window(const char* name) {
        if (!strcmp(name, "frmORVO")) return h.shell->windows().settings()->widget();
        if (!strcmp(name, "frmEvents")) return h.shell->windows().editor()->widget();
        QWidget* w = h.shell->window(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    template <class W = QWidget>
    W* get(const char* win, const char* name) {
        W* w = window(win)->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << win << "." << name;
        return w;
    }
    QLineEdit* edit(const char* win, const char* name) { return get<QLineEdit>(win, name); }
    void click(const char* win, const char* name) {
        QTest::mouseClick(get<QAbstractButton>(win, name), Qt::LeftButton);
    }
    // The editor opened on an event as the list's edit button does.
    void openEditor(int eventNo) {
        state().gintSelectedRow = eventNo;
        h.shell->regist()->cmdEditClick();
    }
    frmCommand* builder() {
        return dynamic_cast<frmCommand*>(h.shell->windows().frmCommand.loaded());
    }
    QTableWidget* grid() { return h.shell->regist()->grid(); }
};

// ---- Message boxes ---------------------------------------------------------

// A window manager that, like openbox, hands the focus to the main window
// when a box goes (it never picks a tool window itself).
class MainWindowFallback : public QObject {
public:
    explicit MainWindowFallback(QWidget* main) : main_(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && qobject_cast<QMessageBox*>(watched)) {
            main_->activateWindow();
        }
        return false;
    }

private:
    QWidget* main_;
};

TEST(FocusReturn, AMessageBoxGivesTheFocusBackToTheControlOfItsWindow) {
    QWidget main;
    main.resize(200, 100);
    main.show();
    QWidget tool(&main, Qt::Tool);
    tool.resize(200, 100);
    new QLineEdit(&tool);
    auto* pressed = new QPushButton("押す", &tool);
    pressed->move(0, 40);
    tool.show();
    tool.activateWindow();
    pressed->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &tool; }));
    ASSERT_EQ(QApplication::focusWidget(), pressed);

    MainWindowFallback wm(&main);
    qApp->installEventFilter(&wm);
    GuiOperator op;
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    op.Show(Info("登録完了"));
    qApp->removeEventFilter(&wm);
    EXPECT_EQ(parent, &tool);
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &tool; }));
    EXPECT_EQ(QApplication::focusWidget(), pressed);
}

// A click reaches a window before the window manager has activated it: the
// box of the button clicked still comes from the clicked window, not from
// the window that was active, and the focus goes back there.
TEST(FocusReturn, TheBoxOfAClickedButtonComesFromTheClickedWindow) {
    QWidget main;
    main.resize(200, 100);
    main.show();
    QWidget other(&main, Qt::Tool);
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &other; }));
    QWidget clicked(&main, Qt::Tool);
    clicked.resize(200, 100);
    auto* pressed = new QPushButton("登録", &clicked);
    clicked.setAttribute(Qt::WA_ShowWithoutActivating);
    clicked.show();
    ASSERT_EQ(QApplication::activeWindow(), &other);

    MainWindowFallback wm(&main);
    qApp->installEventFilter(&wm);
    GuiOperator op;
    QWidget* parent = nullptr;
    QObject::connect(pressed, &QPushButton::clicked, [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            parent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        op.Show(Info("登録完了"));
    });
    QTest::mouseClick(pressed, Qt::LeftButton);
    qApp->removeEventFilter(&wm);
    EXPECT_EQ(parent, &clicked);
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &clicked; }));
    EXPECT_EQ(QApplication::focusWidget(), pressed);
}

// After the message of a button, the focus is on the control the window's
// rules name: the button pressed, or the grid of the event list.
TEST_F(FocusFixture, AfterItsMessageEachWindowFocusesTheControlItsRulesName) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        const char* window;
        const char* press;  // a button, or "" when setUp starts the operation
        std::vector<Answer> answers;
        const char* focus;
    };
    const std::vector<Case> cases = {
        {"editor register", [this] { openEditor(3); }, "frmEvents", "cmdRegist", {}, "cmdRegist"},
        {"editor test run", [this] { openEditor(3); }, "frmEvents", "cmdRun", {}, "cmdRun"},
        {"list delete", [] {}, "frmRegist", "cmdDelete", {Answer::Yes}, "msgCommands"},
        {"list acquire", [] {}, "frmRegist", "cmdAcquire", {}, "msgCommands"},
        {"list register", [] {}, "frmRegist", "cmdRegist", {Answer::No}, "msgCommands"},
        {"list save cancelled", [] {}, "frmRegist", "cmdFileSave", {}, "msgCommands"},
        {"list load cancelled", [] {}, "frmRegist", "cmdFileLoad", {}, "msgCommands"},
        {"compare cancelled",
         [this] { h.shell->main()->menuItem("mnuFileCompare")->trigger(); },
         "frmRegist",
         "",
         {},
         "msgCommands"},
        {"settings register",
         [this] { h.shell->regist()->cmdORVOClick(); },
         "frmORVO",
         "cmdRegist",
         {Answer::No},
         "cmdRegist"},
    };
    h.shell->regist()->fileDialog = [](const FileDialogRequest&) { return QString(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.op.answers.assign(c.answers.begin(), c.answers.end());
        h.op.messages.clear();
        get<QWidget>("frmRegist", "cmdNew")->setFocus();
        c.setUp();
        if (*c.press) click(c.window, c.press);
        EXPECT_EQ(window(c.window)->focusWidget(), get<QWidget>(c.window, c.focus));
        if (window("frmEvents")->isVisible()) click("frmEvents", "cmdCancel");
        if (window("frmORVO")->isVisible()) click("frmORVO", "cmdCancel");
    }
}

// ---- Keys -----------------------------------------------------------------

TEST_F(FocusFixture, EnterPressesTheFocusedButtonInEveryWindow) {
    struct Case {
        const char* window;
        const char* button;
    };
    const Case cases[] = {
        {"frmRegist", "cmdEdit"}, {"frmEvents", "cmdApply"}, {"frmCommand", "cmdRegist"},
        {"frmORVO", "cmdCancel"}, {"frmDirect", "cmdClear"}, {"frmLog", "cmdOK"},
        {"frmOrigin", "cmdOK"},   {"frmCOMM", "cmdCancel"},  {"frmEvents", "cmdOK"},
    };
    openEditor(3);
    h.shell->windows().log();
    h.shell->windows().returnDialog();
    for (const Case& c : cases) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(c.window) + "." + c.button +
                         (key == Qt::Key_Enter ? " keypad" : ""));
            openEditor(3);
            auto* b = get<QPushButton>(c.window, c.button);
            QSignalSpy clicked(b, &QPushButton::clicked);
            b->setFocus();
            QTest::keyClick(b, key);
            EXPECT_EQ(clicked.count(), 1);
        }
    }
}

TEST_F(FocusFixture, EnterEnterInTheBuilderRegistersTheCommand) {
    openEditor(3);
    frmCommand* b = builder();
    ASSERT_TRUE(b && b->isVisible());
    b->SelectCommand(0x85);  // 定速動作: one rate box
    auto* rate = b->findChild<QLineEdit*>("txtData_0");
    rate->setFocus();
    rate->setText("1000");
    QTest::keyClick(rate, Qt::Key_Return);
    QTest::keyClick(b->focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(edit("frmEvents", "txtCommand_0")->text().isEmpty());
    EXPECT_TRUE(h.op.messages.empty());
}

// Delete as X11 gives it: the key with the text DEL (0x7F).
void pressDelete(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Delete edits a filtered box as in any other box; the filters judge
// typed characters only.
TEST_F(FocusFixture, DeleteWorksInEveryFilteredBox) {
    openEditor(3);
    builder()->SelectCommand(0x85);
    struct Case {
        const char* window;
        const char* box;
        const char* text;
        const char* after;  // Delete with the caret after the first character
    };
    const Case cases[] = {
        {"frmEvents", "txtCommand_0", "0482", "082"},
        {"frmEvents", "txtNextEvent", "12", "1"},
        {"frmEvents", "txtParameter", "250", "20"},
        {"frmCommand", "txtData_0", "1000", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QLineEdit* e = edit(c.window, c.box);
        e->setFocus();
        e->setText(c.text);
        e->setCursorPosition(1);
        pressDelete(e);
        EXPECT_EQ(e->text(), c.after);
    }
}

// "Entering a box selects its whole text": also when the operator clicks
// into it, and when the click brings its window back with the box focused.
TEST_F(FocusFixture, ClickingIntoABoxSelectsItsWholeText) {
    openEditor(3);
    builder()->SelectCommand(0x85);
    struct Case {
        const char* window;
        const char* box;
        const char* other;  // a control of the same window
    };
    const Case cases[] = {
        {"frmEvents", "txtCommand_0", "txtComment"},
        {"frmEvents", "txtParameter", "txtComment"},
        {"frmEvents", "txtNextEvent", "txtComment"},
        {"frmCommand", "txtData_0", "cboCommand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QWidget* win = window(c.window);
        QLineEdit* e = edit(c.window, c.box);
        e->setText("12");
        // From another control of the window.
        win->activateWindow();
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
        get<QWidget>(c.window, c.other)->setFocus();
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, e->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(e->selectedText(), "12") << "from another control";
        // Back from another window, the box still the window's focus.
        e->setCursorPosition(1);
        window("frmMain")->activateWindow();
        ASSERT_TRUE(waitFor([&] { return !win->isActiveWindow(); }));
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 4, e->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(e->selectedText(), "12") << "from another window";
    }
}

// In the grid the arrow keys move between cells and Tab moves on to the
// buttons; after a deletion answered with Enter, Right moves the cell, not
// the mode.
TEST_F(FocusFixture, TheGridMovesCellsWithArrowsAndLeavesWithTab) {
    QTableWidget* g = grid();
    g->setFocus();
    g->setCurrentCell(61, 5);
    QTest::keyClick(g, Qt::Key_Tab);
    EXPECT_NE(h.shell->regist()->focusWidget(), g);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(h.shell->regist()->focusWidget(), g);

    g->setFocus();
    g->setCurrentCell(4, 0);
    h.op.answers = {Answer::Yes};
    QTest::keyClick(g, Qt::Key_Delete);
    ASSERT_EQ(h.op.messages.size(), 1u);
    EXPECT_EQ(h.shell->regist()->focusWidget(), g);
    QTest::keyClick(h.shell->regist()->focusWidget(), Qt::Key_Right);
    EXPECT_EQ(g->currentRow(), 4);
    EXPECT_EQ(g->currentColumn(), 1);
    EXPECT_EQ(h.shell->main()->modeIndex(), 0);
}

// ---- The editor and the table ----------------------------------------------

// When the table is replaced under a shown editor, or its event is deleted,
// the editor shows the table's event; Next then stores nothing stale.
TEST_F(FocusFixture, TheEditorFollowsTheTableReplacedUnderIt) {
    const QString file = h.dir.filePath("after.ovx");
    {
        AppState other;
        other.gtypEvents[3].Commands[0] = "028000";
        other.gtypEvents[3].Comment = "from the file";
        ASSERT_TRUE(SaveEventFile(other, file.toStdString(), h.op).succeeded());
    }
    // The device holds event 3 with a command of its own.
    state().gtypEvents[3].Commands[0] = "0900001F4006400007D0";
    h.op.answers = {Answer::No};
    h.shell->regist()->cmdRegistClick();

    struct Case {
        const char* what;
        std::function<void()> replace;
        const char* command;  // txtCommand_0 of event 3 afterwards
        const char* comment;
    };
    const std::vector<Case> cases = {
        {"new", [this] { h.shell->regist()->cmdNewClick(); }, "", ""},
        {"load",
         [&] {
             h.shell->regist()->fileDialog = [&](const FileDialogRequest&) { return file; };
             h.shell->regist()->cmdFileLoadClick();
         },
         "028000", "from the file"},
        {"acquire", [this] { h.shell->regist()->cmdAcquireClick(); }, "0900001F4006400007D0", ""},
        {"delete",
         [this] {
             state().gintSelectedRow = 3;
             h.op.answers = {Answer::Yes};
             h.shell->regist()->cmdDeleteClick();
         },
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state().gtypEvents[3] = EventRecord{};
        state().gtypEvents[3].Commands[0] = "028000";
        state().gtypEvents[3].Comment = "stale";
        state().gblnIsDataChanged = false;
        h.shell->regist()->ReadAllEvents();
        openEditor(3);
        ASSERT_EQ(edit("frmEvents", "txtComment")->text(), "stale");
        h.op.messages.clear();
        c.replace();
        EXPECT_EQ(edit("frmEvents", "txtCommand_0")->text(), c.command);
        EXPECT_EQ(edit("frmEvents", "txtComment")->text(), c.comment);
        const EventRecord replaced = state().gtypEvents[3];
        click("frmEvents", "cmdNext");
        EXPECT_EQ(state().gtypEvents[3], replaced);
        click("frmEvents", "cmdCancel");
    }

    // Deleting another event leaves the editor's unstored edits alone.
    openEditor(3);
    edit("frmEvents", "txtComment")->setText("typed");
    state().gintSelectedRow = 4;
    h.op.answers = {Answer::Yes};
    h.shell->regist()->cmdDeleteClick();
    EXPECT_EQ(edit("frmEvents", "txtComment")->text(), "typed");
}

TEST_F(FocusFixture, BrowsingStoresOnlyWhatWasEdited) {
    EventRecord graph;
    graph.Commands[0] = "0882001F4000002710";
    graph.Graph.IntParams[25] = 1;
    graph.Graph.RealParams = {2.0, 3.0, 4.0, 5.0};
    ASSERT_TRUE(graph.isGraphEvent());
    state().gtypEvents[5] = graph;
    state().gtypEvents[6].Category = 1;  // a wait of 250 ms
    state().gtypEvents[6].Parameter = 50;
    state().gblnIsDataChanged = false;
    openEditor(4);
    click("frmEvents", "cmdNext");  // 4 -> 5
    click("frmEvents", "cmdNext");  // 5 -> 6
    click("frmEvents", "cmdBack");  // 6 -> 5
    click("frmEvents", "cmdBack");  // 5 -> 4
    EXPECT_EQ(state().gtypEvents[5], graph);
    EXPECT_EQ(state().gtypEvents[6].Parameter, 50);
    EXPECT_FALSE(state().gblnIsDataChanged);

    // An edit is stored on the step, and only once.
    click("frmEvents", "cmdNext");  // 4 -> 5
    edit("frmEvents", "txtComment")->setText("edited");
    click("frmEvents", "cmdNext");  // 5 -> 6, stores 5
    EXPECT_EQ(state().gtypEvents[5].Comment, "edited");
    EXPECT_FALSE(state().gtypEvents[5].isGraphEvent());
    EXPECT_TRUE(state().gblnIsDataChanged);
    EXPECT_EQ(h.shell->regist()->cellText(5, 5), "edited");
}

TEST_F(FocusFixture, ClickingTheKindAlreadyChosenKeepsTheParameter) {
    state().gtypEvents[6].Category = 1;  // a wait of 250 ms
    state().gtypEvents[6].Parameter = 50;
    openEditor(6);
    QLineEdit* parameter = edit("frmEvents", "txtParameter");
    ASSERT_EQ(parameter->text(), "250");
    click("frmEvents", "optKind_0");
    EXPECT_EQ(parameter->text(), "250");
    // Another kind, and back: each choice lays the form out afresh.
    click("frmEvents", "optKind_6");
    click("frmEvents", "optKind_0");
    EXPECT_EQ(parameter->text(), "0");
}

// ---- The builder after the settings -------------------------------------------

// The settings borrow the builder for the initial-setting command; when they
// close, a shown editor gets it back in its own context (hidden for a kind
// without commands), and without a shown editor it is hidden.
TEST_F(FocusFixture, TheBuilderGoesBackToTheEditorWhenTheSettingsClose) {
    struct Case {
        const char* what;
        int kind;  // the editor's kind, -1 = no editor shown
        std::function<void(QWidget* settings)> close;
        bool builderShown;
    };
    auto pressOk = [](QWidget* s) { s->findChild<QPushButton*>("cmdOK")->click(); };
    auto pressCancel = [](QWidget* s) { s->findChild<QPushButton*>("cmdCancel")->click(); };
    auto closeBox = [](QWidget* s) {
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const std::vector<Case> cases = {
        {"OK, issue event", 0, pressOk, true},
        {"cancel, issue event", 0, pressCancel, true},
        {"close box, issue event", 0, closeBox, true},
        {"cancel, JOG event", 5, pressCancel, false},
        {"OK, no editor", -1, pressOk, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (window("frmEvents")->isVisible()) click("frmEvents", "cmdCancel");
        if (c.kind >= 0) {
            state().gtypEvents[3] = EventRecord{};
            state().gtypEvents[3].Category = uint8_t(c.kind);
            state().gtypEvents[3].Commands[0] = "028000";
            openEditor(3);
        }
        h.shell->regist()->cmdORVOClick();
        click("frmORVO", "cmdInitialize");
        ASSERT_TRUE(builder()->isVisible());
        ASSERT_TRUE(IsInitialSettingList(builder()->dialog().entries));
        c.close(window("frmORVO"));
        EXPECT_EQ(builder()->isVisible(), c.builderShown);
        if (!c.builderShown) continue;
        EXPECT_FALSE(IsInitialSettingList(builder()->dialog().entries));
        // Its "登録" writes into the editor's command box again.
        builder()->SelectCommand(0x85);
        builder()->findChild<QLineEdit*>("txtData_0")->setText("1000");
        builder()->cmdRegistClick();
        EXPECT_TRUE(edit("frmEvents", "txtCommand_0")->text().startsWith("048500"));
    }
}

}  // namespace
}  // namespace lintor::test
