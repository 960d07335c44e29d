// The event editor window: load and store of every kind, the examples of its
// rules, Back/Next, the device buttons, the tool windows, key filters and
// pasted text, Cancel/Esc and the close box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "commands/frm_command.h"
#include "events/frm_events.h"
#include "support/sim_shell_fixture.h"

namespace lintor::test {
namespace {

// Opens the real editor window inside the simulated shell and reaches its widgets by object name.
struct EditorFixture : SimShellFixture {
    frmEvents* ed = nullptr;

    // The editor opened on an event as the list's edit button does.
    frmEvents* open(int eventNo) {
        // The list's edit command opens the selected row, so the row is set first.
        state().gintSelectedRow = eventNo;
        h.shell->regist()->cmdEditClick();
        // The editor as the window registry holds it, or null if the edit command did not load it.
        ed = dynamic_cast<frmEvents*>(h.shell->windows().frmEvents.loaded());
        return ed;
    }
    template <class W>
    W* get(const char* name) {
        // A missing widget fails the test here, naming the object.
        W* w = ed->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) { return get<QLineEdit>(name); }
    void click(const char* name) { QTest::mouseClick(get<QAbstractButton>(name), Qt::LeftButton); }
    // Callers that may run before the builder is loaded check the result for null.
    frmCommand* builder() {
        return dynamic_cast<frmCommand*>(h.shell->windows().frmCommand.loaded());
    }
    QString row(int n, int col) { return h.shell->regist()->cellText(n, col); }
};

// Builds a record the way the editor stores it; Graph is set to the editor defaults, because
// storing through the editor resets it and equality after Apply must hold.
EventRecord stored(std::initializer_list<std::string> commands, uint8_t category, uint8_t flags,
                   int32_t parameter, uint8_t next, const std::string& comment) {
    EventRecord e;
    e.Category = category;
    e.Flags = flags;
    e.Parameter = parameter;
    e.NextEvent = next;
    int i = 0;
    for (const auto& c : commands) e.Commands[i++] = c;
    e.Comment = comment;
    e.Graph = GraphParams::EditorDefaults();
    return e;
}

TEST_F(EditorFixture, EveryKindStoredUnchangedIsByteIdentical) {
    const std::string init = DefaultInitCommand;
    const std::vector<EventRecord> cases = {
        stored({"0882001F4000002710", "028000"}, 0, 2, 0, 3, "発行"),
        stored({"0486003E80"}, 1, 0, 20, 0, "待機 100ms"),
        stored({"0124", "", "", "0141"}, 2, 13, 0xE3, 62, "監視"),  // as loaded from a file
        stored({"028100"}, 3, 0, 0xE0, 1, "割込"),
        stored({init}, 4, 9, 5, 0, "復帰 type 5"),
        stored({init}, 4, 14, 20, 7, "復帰 other bits"),
        stored({init, "0485400000"}, 5, 8, 0, 0, "JOG 高速 CCW"),
        stored({init, "0486000000"}, 5, 8, 0, 0, "JOG 定速 CW"),
        stored({"0882001F4000002710", "", "0887000FA0", ""}, 6, 7, 0, 12, "順送り"),
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Cases start at event 1 because event 0 lies outside the range the editor stores.
        const int n = int(i) + 1;
        state().gtypEvents[n] = cases[i];
        open(n);
        ASSERT_NE(ed, nullptr);
        // Apply stores the record and keeps the window open for the next case.
        click("cmdApply");
        EXPECT_EQ(state().gtypEvents[n], cases[i]) << "case " << i;
    }
    // The Watch event keeps its kind although no visible option shows it.
    open(3);
    EXPECT_TRUE(get<QRadioButton>("optKind_2")->isChecked());
    EXPECT_FALSE(get<QRadioButton>("optKind_2")->isVisible());
    EXPECT_EQ(edit("txtParameter")->text(), "E3");
}

TEST_F(EditorFixture, WaitTimeStoredAsWaitAndLoadedBackAsIssue) {
    open(10);
    // Select all so that the typed text replaces the loaded "0".
    edit("txtParameter")->setFocus();
    edit("txtParameter")->selectAll();
    QTest::keyClicks(edit("txtParameter"), "100");
    edit("txtCommand_0")->setText("028000");
    click("cmdApply");
    const EventRecord& e = state().gtypEvents[10];
    EXPECT_EQ(e.Category, uint8_t(EventCategory::Wait));
    EXPECT_EQ(e.Parameter, 20);
    EXPECT_EQ(row(10, 1), "待機　(相対)");
    EXPECT_TRUE(state().gblnIsDataChanged);
    // Cancel closes the window; opening it again reloads the event from the table.
    click("cmdCancel");
    open(10);
    EXPECT_TRUE(get<QRadioButton>("optKind_0")->isChecked());
    EXPECT_EQ(edit("txtParameter")->text(), "100");
}

TEST_F(EditorFixture, JogHighSpeedCcw) {
    open(4);
    // Kind 5 shows the JOG frame and hides both the command boxes and the builder.
    click("optKind_5");
    EXPECT_TRUE(ed->findChild<QWidget*>("fraJog")->isVisible());
    EXPECT_FALSE(edit("txtCommand_0")->isVisible());
    EXPECT_FALSE(builder() && builder()->isVisible());
    click("optWorking_1");
    click("optDirection_1");
    // OK stores the record and closes the editor.
    click("cmdOK");
    const EventRecord& e = state().gtypEvents[4];
    EXPECT_EQ(e.Category, uint8_t(EventCategory::Jog));
    EXPECT_EQ(e.Commands[0], DefaultInitCommand);
    EXPECT_EQ(e.Commands[1], "0485400000");
    EXPECT_EQ(e.Flags, 8);
    EXPECT_FALSE(ed->isVisible());
}

TEST_F(EditorFixture, ReturnKindPickedByTheUserStoresFlags9) {
    open(5);
    click("optKind_4");
    // Kind 4 hides the check boxes and relabels the parameter box.
    EXPECT_FALSE(get<QCheckBox>("chkPosition")->isVisible());
    EXPECT_EQ(get<QLabel>("lblParameter")->text(), "動作モード");
    click("cmdApply");
    EXPECT_EQ(state().gtypEvents[5].Flags, 9);
    EXPECT_EQ(state().gtypEvents[5].Category, 4);
}

TEST_F(EditorFixture, BackAndNextWrapAroundAndStoreFirst) {
    open(1);
    edit("txtComment")->setText("one");
    // Clearing the flag lets the check after Back show that Back itself stored the event.
    state().gblnIsDataChanged = false;
    click("cmdBack");
    EXPECT_EQ(state().gintEventNo, 62);
    EXPECT_EQ(ed->windowTitle(), "イベント詳細62");
    EXPECT_EQ(get<QLabel>("lblEventNo")->text(), "[ イベント 62 ]");
    EXPECT_EQ(state().gtypEvents[1].Comment, "one");
    // Column 5 of the list grid shows the comment and updates when Back stores.
    EXPECT_EQ(row(1, 5), "one");
    EXPECT_TRUE(state().gblnIsDataChanged);
    edit("txtComment")->setText("sixty-two");
    click("cmdNext");
    EXPECT_EQ(state().gintEventNo, 1);
    EXPECT_EQ(state().gtypEvents[62].Comment, "sixty-two");
    // Next from 62 wraps to 1 and shows the comment stored there.
    EXPECT_EQ(edit("txtComment")->text(), "one");
    // The list's selection does not follow.
    EXPECT_EQ(state().gintSelectedRow, 1);
}

TEST_F(EditorFixture, RegisterStoresAndSendsTheOneEvent) {
    open(6);
    edit("txtCommand_0")->setText("0882001F4000002710");
    // Register stores the event and sends it to the device; the message names the event number.
    click("cmdRegist");
    ASSERT_FALSE(h.op.messages.empty());
    EXPECT_EQ(h.op.messages.back().text, "イベント登録完了。EventNo=6");
    EXPECT_EQ(state().gtypEvents[6].Commands[0], "0882001F4000002710");
    // The simulated device now holds event 6.
    ASSERT_TRUE(sim.device.event(6).has_value());
    EXPECT_TRUE(get<QPushButton>("cmdOK")->isEnabled());
    // The list row for event 6 is refreshed.
    EXPECT_EQ(row(6, 2).isEmpty(), false);
}

TEST_F(EditorFixture, RegisterFailureNamesTheEventAndTheDeviceError) {
    open(7);
    edit("txtCommand_0")->setText("0882");  // too short for its kind
    click("cmdRegist");
    ASSERT_FALSE(h.op.messages.empty());
    const std::string text = h.op.messages.back().text;
    // rfind with position 0 checks the prefix; the device's error text follows it.
    EXPECT_EQ(text.rfind("イベント登録中にエラーがありました。EventNo=7\r\nError:", 0), 0u) << text;
    // The Register button is usable again after the failure.
    EXPECT_TRUE(get<QPushButton>("cmdRegist")->isEnabled());
}

TEST_F(EditorFixture, TestRunAfterEditingWithoutApplyShowsTheTableAgain) {
    state().gtypEvents[8] = stored({"0486003E80"}, 0, 0, 0, 0, "table");
    open(8);
    // Register first so the device holds the table's version of event 8.
    click("cmdRegist");
    // Clear the log so that only the message from Run is counted.
    h.op.messages.clear();
    edit("txtComment")->setText("edited");
    edit("txtCommand_0")->setText("028000");
    // Run stores nothing, and the form is reloaded from the table, dropping the unapplied edits.
    click("cmdRun");
    ASSERT_EQ(h.op.messages.size(), 1u);
    EXPECT_EQ(h.op.messages[0].text, "イベント実行完了。EventNo=8");
    EXPECT_EQ(edit("txtComment")->text(), "table");
    EXPECT_EQ(edit("txtCommand_0")->text(), "0486003E80");
    EXPECT_EQ(state().gtypEvents[8].Comment, "table");
}

TEST_F(EditorFixture, GraphEventEditedWithOkBecomesAnOrdinaryIssueEvent) {
    EventRecord g = stored({"0882001F4000002710"}, 0, 0, 0, 0, "graph");
    g.Graph.IntParams[25] = 1;
    g.Graph.RealParams = {2, 3, 4, 5};
    state().gtypEvents[9] = g;
    // Refresh the list row so that it shows the graph label before editing.
    h.shell->regist()->ReadEvent(9);
    EXPECT_EQ(row(9, 1), "グラフ");
    open(9);
    click("cmdOK");
    EXPECT_FALSE(state().gtypEvents[9].isGraphEvent());
    EXPECT_EQ(state().gtypEvents[9].Graph, GraphParams::EditorDefaults());
    EXPECT_EQ(state().gtypEvents[9].Category, 0);
    EXPECT_NE(row(9, 1), "グラフ");
}

TEST_F(EditorFixture, KeyFiltersLengthsAndPastedText) {
    open(11);
    QLineEdit* cmd = edit("txtCommand_0");
    cmd->setFocus();
    // Non-hexadecimal characters and the carriage return are dropped, so "0a8g2-Z\r" becomes
    // "0a82" with its lowercase letter kept.
    QTest::keyClicks(cmd, "0a8g2-Z\r");
    EXPECT_EQ(cmd->text(), "0a82");
    // Pasted text: a line break or a non-hexadecimal character refuses the whole paste.
    for (const char* refused : {"0882\r\n", "12 34", "0x12", "０８"}) {
        cmd->clear();
        QApplication::clipboard()->setText(refused);
        cmd->paste();
        EXPECT_EQ(cmd->text(), "") << refused;
    }
    QApplication::clipboard()->setText(QString(40, 'F'));
    cmd->paste();
    // 40 pasted characters are cut to the 32 that a command box holds.
    EXPECT_EQ(cmd->text(), QString(32, 'F'));
    // A box loaded with other text can still be corrected.
    cmd->setText("XYZ");
    cmd->setCursorPosition(3);
    QTest::keyClick(cmd, Qt::Key_Backspace);
    EXPECT_EQ(cmd->text(), "XY");

    QLineEdit* next = edit("txtNextEvent");
    next->clear();
    QTest::keyClicks(next, "1a23");
    // The next-event box takes digits only, at most two: "1a23" becomes "12".
    EXPECT_EQ(next->text(), "12");

    QLineEdit* param = edit("txtParameter");
    param->clear();
    QTest::keyClicks(param, "1e9999999");  // decimal for 発行, at most 6
    // "e" is dropped, and six digits fill the box.
    EXPECT_EQ(param->text(), "199999");
    click("optKind_6");  // 順送り: hexadecimal, no limit (hidden)
    param->clear();
    QTest::keyClicks(param, "1eG");
    // Hexadecimal keeps "e" and drops "G".
    EXPECT_EQ(param->text(), "1e");

    // Nothing refused reaches the table.
    QApplication::clipboard()->setText("0482\r\n00");
    edit("txtCommand_1")->clear();
    edit("txtCommand_1")->paste();
    click("cmdApply");
    // A refused paste leaves the box empty, so Apply stores an empty second command.
    EXPECT_EQ(state().gtypEvents[11].Commands[1], "");
}

TEST_F(EditorFixture, ACommentCharacterEventFilesCannotHoldIsRefusedWithAMessage) {
    open(12);
    QLineEdit* comment = edit("txtComment");
    comment->setFocus();
    comment->clear();
    QApplication::clipboard()->setText("原点①");
    comment->paste();
    ASSERT_EQ(comment->text(), "原点①");  // code page 932 holds these
    // Clear the log so that only the refusal message is counted.
    h.op.messages.clear();
    QApplication::clipboard()->setText("x\U0001F600y");  // an emoji it does not hold
    comment->paste();
    // The refused paste leaves the existing text unchanged.
    EXPECT_EQ(comment->text(), "原点①");
    ASSERT_EQ(h.op.messages.size(), 1u);
    // The message quotes the character that was refused.
    EXPECT_NE(h.op.messages[0].text.find("\U0001F600"), std::string::npos) << h.op.messages[0].text;
    QTest::keyClicks(comment, "OK");
    click("cmdApply");
    // Typing after the refused paste appends to the kept text, and Apply stores the result.
    EXPECT_EQ(state().gtypEvents[12].Comment, "原点①OK");
}

TEST_F(EditorFixture, CancelAndEscDropEditsCloseBoxDiscardsTheWindow) {
    state().gtypEvents[12] = stored({"028000"}, 0, 0, 0, 0, "kept");
    open(12);
    // A fixed tool window with a close box only.
    EXPECT_EQ(ed->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(ed->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(ed->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(ed->minimumSize(), ed->maximumSize());
    edit("txtComment")->setText("dropped");
    // Cancel hides both the editor and the builder without storing anything.
    click("cmdCancel");
    EXPECT_FALSE(ed->isVisible());
    EXPECT_FALSE(builder()->isVisible());
    EXPECT_EQ(state().gtypEvents[12].Comment, "kept");

    open(12);
    EXPECT_EQ(edit("txtComment")->text(), "kept");
    edit("txtComment")->setText("dropped");
    // Esc acts like Cancel.
    QTest::keyClick(edit("txtComment"), Qt::Key_Escape);
    EXPECT_FALSE(ed->isVisible());
    EXPECT_EQ(state().gtypEvents[12].Comment, "kept");

    open(12);
    // A QPointer becomes null once the widget is deleted.
    QPointer<QWidget> first = ed;
    ed->close();
    // Run the deferred deletion that closing the window queued.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(builder()->isVisible());
    EXPECT_EQ(state().gtypEvents[12].Comment, "kept");
    // Built afresh on the next use.
    open(12);
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(edit("txtComment")->text(), "kept");
}

TEST_F(EditorFixture, BuilderFollowsTheSelectedCommandBoxBesideTheEditor) {
    state().gtypEvents[13] = stored({"028000", "0486003E80"}, 0, 0, 0, 0, "");
    open(13);
    frmCommand* b = builder();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible());
    // The builder is shown without taking focus from the editor.
    EXPECT_TRUE(b->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(b->findChild<QComboBox*>("cboCommand")->currentText(), "即停止");
    // Bottom edges aligned, left edge on the editor's right edge.
    EXPECT_EQ(b->frameGeometry().left(), ed->frameGeometry().left() + ed->frameGeometry().width());
    EXPECT_EQ(b->frameGeometry().bottom(), ed->frameGeometry().bottom());

    click("optCommand_1");
    // Selecting command box 1 loads its command and data into the builder.
    EXPECT_EQ(b->findChild<QComboBox*>("cboCommand")->currentText(), "連続定速動作");
    EXPECT_EQ(b->findChild<QLineEdit*>("txtData_0")->text(), "500");
    // "登録" writes into the selected box.
    b->findChild<QRadioButton*>("optDirection_1")->setChecked(true);
    QTest::mouseClick(b->findChild<QPushButton*>("cmdRegist"), Qt::LeftButton);
    EXPECT_EQ(edit("txtCommand_1")->text(), "0486403E80");

    // Entering a command box selects its option and all its text.
    ed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ed));
    QTest::mouseClick(edit("txtCommand_0"), Qt::LeftButton);
    // A short wait lets the events queued by the focus change run.
    QTest::qWait(5);
    EXPECT_TRUE(get<QRadioButton>("optCommand_0")->isChecked());
    EXPECT_EQ(b->findChild<QComboBox*>("cboCommand")->currentText(), "即停止");
    EXPECT_TRUE(edit("txtCommand_0")->hasFocus());
    EXPECT_EQ(edit("txtCommand_0")->selectedText(), "028000");

    // A return event hides the builder.
    click("optKind_4");
    // A return event hides the builder together with the command boxes.
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(edit("txtCommand_0")->isVisible());
}

TEST_F(EditorFixture, DoubleClickOpensTheEditorOnTheRowWithCommandOne) {
    state().gtypEvents[14] = stored({"028000", "0486003E80"}, 0, 0, 0, 0, "dbl");
    QTableWidget* grid = h.shell->regist()->grid();
    h.shell->regist()->show();
    // Row 13 holds event 14, because rows count from 0 and events from 1.
    QTableWidgetItem* item = grid->item(13, 0);
    grid->scrollToItem(item);
    const QPoint p = grid->visualItemRect(item).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    // A single click selects the row before the double click opens it.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
    ed = dynamic_cast<frmEvents*>(h.shell->windows().frmEvents.loaded());
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(state().gintEventNo, 14);
    EXPECT_EQ(edit("txtComment")->text(), "dbl");
    EXPECT_TRUE(get<QRadioButton>("optCommand_0")->isChecked());
    // The list's edit button stays enabled while the editor is open.
    EXPECT_TRUE(h.shell->regist()->button("cmdEdit")->isEnabled());
}

TEST_F(EditorFixture, FollowsTheMainWindowAndTheModes) {
    open(15);
    frmCommand* b = builder();
    // Minimising all windows disables and hides both tool windows.
    h.shell->MinimiseAll();
    EXPECT_FALSE(ed->isEnabled());
    // Tool windows offer no minimise of their own: hidden with the main window.
    EXPECT_FALSE(ed->isVisible());
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(b->isEnabled());
    h.shell->RestoreAll();
    EXPECT_TRUE(ed->isEnabled());
    // Restoring leaves the editor shown and not minimised.
    EXPECT_FALSE(ed->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(ed->isVisible());
    // DIRECT hides the editor and keeps the builder; SET hides the builder.
    h.shell->ChangeMode(1);
    EXPECT_FALSE(ed->isVisible());
    EXPECT_TRUE(b->isVisible());
    h.shell->ChangeMode(0);
    EXPECT_FALSE(b->isVisible());
    // The editor sits below the main window at its left edge.
    const QRect main = h.shell->main()->frameGeometry();
    EXPECT_EQ(ed->frameGeometry().left(), main.left());
    EXPECT_EQ(ed->frameGeometry().top(), main.top() + main.height());
}

// The return dialog as its contract shows it to the editor.
struct FakeReturnDialog : QWidget, ReturnDialogWindow {
    std::vector<std::string> read;
    int placed = 0;
    QWidget* widget() override { return this; }
    void ReadSetting(const std::string& text) override { read.push_back(text); }
    void SetPosition() override { ++placed; }
};

TEST_F(EditorFixture, ReturnKindShowsTheReturnDialogWithTheParameter) {
    FakeReturnDialog* rd = nullptr;
    h.shell->windows().frmOrigin.unload();  // the build's own dialog is replaced by a fake
    // The factory runs when the editor loads the dialog; rd is captured by reference so that the
    // test can reach it.
    h.shell->windows().frmOrigin.setFactory(
        [&rd](WindowContext&) { return rd = new FakeReturnDialog; });
    state().gtypEvents[16] = stored({DefaultInitCommand}, 4, 9, 5, 0, "");
    open(16);
    ASSERT_NE(rd, nullptr);
    EXPECT_TRUE(rd->isVisible());
    EXPECT_TRUE(rd->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(builder()->isVisible());
    // The dialog receives the parameter box text "05".
    EXPECT_EQ(rd->read.back(), "05");
    EXPECT_GT(rd->placed, 0);
    // Its OK writes the chosen type into the parameter box.
    ed->SetParameterText("12");
    click("cmdApply");
    EXPECT_EQ(state().gtypEvents[16].Parameter, 12);
    // Another kind hides it and shows the builder again.
    click("optKind_0");
    EXPECT_FALSE(rd->isVisible());
    EXPECT_TRUE(builder()->isVisible());
    click("cmdCancel");
    // The test deletes the dialog that its factory built.
    delete rd;
}

}  // namespace
}  // namespace lintor::test
