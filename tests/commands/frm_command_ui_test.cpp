// The command builder window: load what it built, every check message from
// the dialog, key filters and pasted text, the linked travel boxes, where
// "登録" writes in each context, and the simulator taking every command the
// builder can make.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "commands/frm_command.h"
#include "events/frm_events.h"
#include "support/sim_device.h"
#include "support/ui_harness.h"
#include "sync/registration.h"

namespace lintor::test {
namespace {

// Stand-ins for the windows that other parts of the program build.
struct FakeSettings : QWidget, DetailedSettingsWindow {
    // Every command the builder hands to the settings window, in arrival order.
    // RegistWritesWhereTheContextSays counts these to see that a failed check writes nothing.
    std::vector<std::string> received;
    QWidget* widget() override { return this; }
    void ReadObjectData() override {}
    void SetInitialSetting(const std::string& c) override { received.push_back(c); }
};
// Keeps only what the builder writes to the console; its other calls do nothing, so console tests
// see just the written commands.
struct FakeConsole : QWidget, ConsoleWindow {
    std::vector<std::string> received;
    QWidget* widget() override { return this; }
    void SetReceiveEnabled(bool) override {}
    void ShowBuilder() override {}
    void FocusCommand() override {}
    void SetCommandFromBuilder(const std::string& c) override { received.push_back(c); }
};

// Each test gets a started shell with the simulator on its port, the event editor open on row 20
// and the builder that editor opens. The settings and console windows are replaced by recording
// ones.
struct BuilderFixture : ::testing::Test {
    ShellHarness h;
    SimDevice sim;
    FakeSettings* settings = nullptr;
    FakeConsole* console = nullptr;
    frmEvents* ed = nullptr;
    frmCommand* b = nullptr;

    void SetUp() override {
        // The factories keep the pointer they create so tests can read what was written. Tests ask
        // the shell for the window before reading that pointer.
        h.registerWindows = [this](WindowRegistry& r) {
            RegisterWindows(r);
            r.frmORVO.setFactory([this](WindowContext&) { return settings = new FakeSettings; });
            r.frmDirect.setFactory([this](WindowContext&) { return console = new FakeConsole; });
        };
        sim.attach(h.port);
        h.start();
        openEditor(20);
    }
    // The fixture deletes the recording windows itself; deleting a null pointer, when a test never
    // opened one, does nothing.
    void TearDown() override {
        delete settings;
        delete console;
    }
    // Selects row n, then presses the editor's edit button, which loads both the event editor and
    // the builder. Messages raised while opening are cleared so each test counts only its own.
    void openEditor(int n) {
        h.shell->state.gintSelectedRow = n;
        h.shell->regist()->cmdEditClick();
        ed = dynamic_cast<frmEvents*>(h.shell->windows().frmEvents.loaded());
        b = dynamic_cast<frmCommand*>(h.shell->windows().frmCommand.loaded());
        ASSERT_NE(ed, nullptr);
        ASSERT_NE(b, nullptr);
        h.op.messages.clear();
    }
    // Boxes are found by object name (txtData_0 to txtData_4 here, txtCommand_N on the editor), so
    // a renamed widget makes these return null.
    QLineEdit* data(int i) { return b->findChild<QLineEdit*>(QString("txtData_%1").arg(i)); }
    QLineEdit* overrideBox() { return b->findChild<QLineEdit*>("txtOverride"); }
    QLineEdit* editorBox(int i) {
        return ed->findChild<QLineEdit*>(QString("txtCommand_%1").arg(i));
    }
    QComboBox* list() { return b->findChild<QComboBox*>("cboCommand"); }
    // A real mouse click, so the button's own handler runs with all its checks.
    void regist() { QTest::mouseClick(b->findChild<QPushButton*>("cmdRegist"), Qt::LeftButton); }
    // Ticks the named radio button; tests pass names such as optDirection_1 and optCommon1_1.
    void option(const char* name) { b->findChild<QRadioButton*>(name)->setChecked(true); }
};

// One form as an operator fills it in.
struct Filled {
    int code;
    // Indexes 0 to 4 are the data boxes txtData_0 to txtData_4.
    std::vector<std::pair<int, const char*>> boxes;  // box index (5 = override), text
    bool overrideChecked = false;
    // True ticks optDirection_1, the second direction button.
    bool ccw = false;
    std::vector<const char*> options = {};  // optCommonN_1 to choose
};

// Forms for the kinds the editor's list offers, at edge values. These include the two travel
// limits, rates written as "0000000", both override limits, and the initial setting with its
// common and separate deceleration options.
const std::vector<Filled>& EditorForms() {
    static const std::vector<Filled> forms = {
        {0x80, {}},
        {0x80, {{5, "-100"}}, true},
        {0x81, {{5, "2147483647"}}, true},
        {0x82, {{0, "1000"}, {1, "10000"}}},
        {0x82, {{0, "0000000"}, {1, "4294967295"}}, false, true},
        {0x83, {{0, "2000000"}, {1, "123"}}, false, true},
        {0x85, {{0, "0000000"}}, false, true},
        {0x86, {{0, "500"}}},
        {0x87, {{0, "2000"}}},
        {0x88, {{0, "2000"}, {5, "-2147483648"}}, true},
        {0x10, {{0, "1000"}}, false, true},
        {0x11, {{0, "0000000"}}},
        {0x43, {{0, "-5"}}},
        {0x43, {{0, "2147483647"}}},
        {0x00, {{0, "1000"}, {1, "5000"}, {3, "2000"}}},
        {0x00, {{0, "1000"}, {1, "5000"}, {3, "16777215"}}, false, false, {"optCommon1_1"}},
        {0x00,
         {{0, "1000"}, {2, "800"}, {1, "5000"}, {3, "2000"}, {4, "3000"}},
         false,
         false,
         {"optCommon1_1", "optCommon2_1"}},
        {0xFF, {}},
    };
    return forms;
}

// Building a command, loading it back through the editor's list and building again must give both
// the same form and the same text for every form, without a single message.
TEST_F(BuilderFixture, WhatMakeCommandBuiltLoadsBackAsTheSameForm) {
    for (const Filled& f : EditorForms()) {
        SCOPED_TRACE(f.code);
        ASSERT_TRUE(b->SelectCommand(f.code));
        if (f.overrideChecked) b->findChild<QCheckBox*>("chkOverride")->setChecked(true);
        if (f.ccw) option("optDirection_1");
        for (const char* o : f.options) option(o);
        for (auto [box, text] : f.boxes) (box == 5 ? overrideBox() : data(box))->setText(text);
        // The form is copied before building, so the comparison covers every box, tick and option
        // the reload has to restore.
        const CommandForm before = b->dialog().form;
        const std::string command = b->MakeCommand();
        ASSERT_FALSE(command.empty());
        // Switching to the editor's list before SetParameter makes the reload go through the list
        // a saved event uses.
        b->SetCommandList(CommandBuilderWindow::kEventEditor);
        b->SetParameter(command);
        EXPECT_EQ(b->dialog().form, before) << command;
        EXPECT_EQ(b->MakeCommand(), command);
    }
    // None of these forms may fail a check or raise any prompt.
    EXPECT_TRUE(h.op.messages.empty());
}

// Registers each built command as event 30 with the simulator, then sends the console's read
// commands in DIRECT mode. Any refusal shows up as a non-empty message.
TEST_F(BuilderFixture, SimulatorTakesEveryCommandTheBuilderMakes) {
    std::vector<std::string> commands;
    for (const Filled& f : EditorForms()) {
        b->SelectCommand(f.code);
        if (f.overrideChecked) b->findChild<QCheckBox*>("chkOverride")->setChecked(true);
        if (f.ccw) option("optDirection_1");
        for (const char* o : f.options) option(o);
        for (auto [box, text] : f.boxes) (box == 5 ? overrideBox() : data(box))->setText(text);
        commands.push_back(b->MakeCommand());
    }
    // Those no list offers, with every option.
    for (int code : {0x84, 0x02, 0x03, 0x10, 0x11, 0x43}) {
        // Three option bits give eight combinations, and the direction follows the lowest bit, so
        // each kind is built in both directions.
        for (int bits = 0; bits < 8; ++bits) {
            CommandForm form;
            form.code = code;
            form.data = {"1000", "", "", "", ""};
            // The in-position and encoder kinds get "12" in the first box; the others keep "1000".
            if (code == 0x02 || code == 0x03) form.data[0] = "12";
            form.direction = bits & 1;
            form.options = {bits & 1, (bits >> 1) & 1, (bits >> 2) & 1};
            // The free MakeCommand builds without any window, so these kinds need no list entry.
            MakeResult r = MakeCommand(form);
            ASSERT_FALSE(r.failed()) << code;
            commands.push_back(r.command);
        }
    }
    AppState& state = h.shell->state;
    for (const std::string& c : commands) {
        ASSERT_FALSE(c.empty());
        // The record is reset each round so no command from an earlier round stays in slots after
        // the first.
        state.gtypEvents[30] = EventRecord{};
        state.gtypEvents[30].Commands[0] = c;
        // RegistEvent reports a problem as text; an empty string means the simulator took the
        // event.
        EXPECT_EQ(RegistEvent(h.shell->link, state, 30), "") << c;
    }
    // The console's read commands, which only DIRECT mode issues.
    h.shell->link.SendCommand("DIRECT\r\n", 40);
    // Each of these kinds is built with its first option off and then on.
    for (int code : {0x24, 0x27, 0x41, 0x4D, 0x40, 0x42, 0x43}) {
        for (int option = 0; option < 2; ++option) {
            CommandForm form;
            form.code = code;
            form.data[0] = "-7";
            form.options[0] = option;
            const std::string c = MakeCommand(form).command;
            ASSERT_FALSE(c.empty());
            // The reply is split and checked; an empty result means the simulator accepted the
            // command.
            EXPECT_EQ(CheckResponse(SplitReply(h.shell->link.SendCommand("03" + c + "\r\n", 40))),
                      "")
                << c;
        }
    }
}

TEST_F(BuilderFixture, EveryCheckMessageReachesTheOperatorAndFocusesItsBox) {
    // box is the one box given a bad value, with 5 meaning the override box. options are ticked
    // first, so the separate deceleration boxes 2 and 4 appear.
    struct Case {
        int code;
        int box;  // 5 = override
        const char* text;
        const char* message;
        std::vector<const char*> options = {};
    };
    const std::vector<Case> cases = {
        {0x82, 0, "", "パルス速度異常。数値と認識できません。"},
        {0x83, 0, "0", "パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。"},
        {0x86, 0, "122", "パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。"},
        {0x10, 0, "2000001",
         "パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。"},
        {0x82, 1, "", "パルス数異常。数値と認識できません。"},
        {0x82, 1, "4294967296", "パルス数異常。"},
        {0x83, 1, "-2147483649", "パルス数異常。"},
        {0x80, 5, "", "オーバーライド位置異常。数値と認識できません。"},
        {0x88, 5, "2147483648",
         "オーバーライド位置異常。オーバーライド位置は-2147483648 から "
         "+2147483647の範囲で指定してください。"},
        {0x43, 0, "", "位置データ異常。数値と認識できません。"},
        {0x43, 0, "-2147483649",
         "位置データ異常。位置データは-2147483648 から +2147483647の範囲で指定してください。"},
        {0x00, 0, "", "起動パルス速度異常。数値と認識できません。"},
        {0x00, 0, "100",
         "起動パルス速度異常。起動パルス速度は123-2000000(pps)の範囲で指定してください。"},
        {0x00, 1, "", "高速パルス速度異常。数値と認識できません。"},
        {0x00, 1, "2000001",
         "高速パルス速度異常。高速パルス速度は123-2000000(pps)の範囲で指定してください。"},
        {0x00, 3, "", "加速パルス数異常。数値と認識できません。"},
        {0x00, 3, "15", "加速パルス数異常。加速パルス数は16-16777215の範囲で指定してください。"},
        {0x00, 2, "", "減速パルス速度異常。数値と認識できません。", {"optCommon2_1"}},
        {0x00,
         2,
         "9999999",
         "減速パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。",
         {"optCommon2_1"}},
        {0x00, 4, "", "減速パルス数異常。数値と認識できません。", {"optCommon2_1"}},
        {0x00,
         4,
         "16777216",
         "減速パルス数異常。加速パルス数は16-16777215の範囲で指定してください。",
         {"optCommon2_1"}},
    };
    // An absolute event: the travel keeps its signed range (the relative
    // context has its own test).
    ed->findChild<QCheckBox*>("chkPosition")->setChecked(false);
    ed->activateWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The editor's first box gets a known command, so the test can see that a failed check
        // leaves it alone.
        editorBox(0)->setText("028000");
        b->SelectCommand(c.code);
        for (const char* o : c.options) option(o);
        // Valid values everywhere but the box under test.
        for (int i = 0; i < 5; ++i) {
            // Only visible boxes are filled. Boxes 3 and 4 get 2000. Box 1 gets 100 as a travel
            // but 1000 as the initial setting's high rate, whose range starts at 123. Every other
            // box gets 1000.
            if (data(i)->isVisible())
                data(i)->setText(i == 3 || i == 4        ? "2000"
                                 : i == 1 && c.code != 0 ? "100"
                                                         : "1000");
        }
        if (c.box == 5) b->findChild<QCheckBox*>("chkOverride")->setChecked(true);
        QLineEdit* box = c.box == 5 ? overrideBox() : data(c.box);
        ASSERT_TRUE(box->isVisible());
        box->setText(c.text);
        h.op.messages.clear();
        regist();
        // Exactly one message per case, because the first failing check stops the build.
        ASSERT_EQ(h.op.messages.size(), 1u);
        EXPECT_EQ(h.op.messages[0].text, c.message);
        EXPECT_EQ(h.op.messages[0].buttons, Buttons::Ok);
        // After a failed check, the builder moves the focus to the box that failed, so the
        // operator can correct it at once.
        EXPECT_EQ(b->focusWidget(), box);
        // Nothing is written: the editor's box keeps its command.
        EXPECT_EQ(editorBox(0)->text(), "028000");
    }
}

// Each box filters keys by what it holds. The rate box takes digits only, up to seven; travel
// takes digits and a minus. The linked distance box also takes a point, the override box a minus,
// and an unused box hexadecimal digits.
TEST_F(BuilderFixture, KeyFiltersAndPastedText) {
    b->SelectCommand(0x82);
    QLineEdit* rate = data(0);
    rate->clear();
    QTest::keyClicks(rate, "-1.2a3456789");
    EXPECT_EQ(rate->text(), "1234567");  // digits only, at most 7
    rate->clear();
    // A paste holding any character the box would refuse, such as the letter or the line break, is
    // dropped whole rather than filtered.
    QApplication::clipboard()->setText("12a");
    rate->paste();
    EXPECT_EQ(rate->text(), "");
    QApplication::clipboard()->setText("12\r\n");
    rate->paste();
    EXPECT_EQ(rate->text(), "");
    QLineEdit* pulses = data(1);
    pulses->clear();
    QTest::keyClicks(pulses, "-12.5");
    // The travel box keeps the minus but drops the point.
    EXPECT_EQ(pulses->text(), "-125");
    QLineEdit* amount = data(2);
    amount->clear();
    QTest::keyClicks(amount, "-2.5x");
    // The distance box keeps both the point and the minus; only the letter goes.
    EXPECT_EQ(amount->text(), "-2.5");
    // Enter moves the focus on to "登録" and is discarded.
    b->activateWindow();
    amount->setFocus();
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(b->focusWidget(), b->findChild<QPushButton*>("cmdRegist"));
    // The override box takes "-"; a box the kind does not use takes hexadecimal keys.
    b->SelectCommand(0x80);
    b->findChild<QCheckBox*>("chkOverride")->setChecked(true);
    EXPECT_TRUE(overrideBox()->isVisible());
    overrideBox()->clear();
    QTest::keyClicks(overrideBox(), "-12a");
    EXPECT_EQ(overrideBox()->text(), "-12");
    // Eleven characters fit the longest override value, "-2147483648".
    EXPECT_EQ(overrideBox()->maxLength(), 11);
    b->SelectCommand(0x43);
    data(0)->clear();
    QTest::keyClicks(data(0), "-9");
    EXPECT_EQ(data(0)->text(), "-9");
    data(3)->clear();
    // Lower-case and upper-case hexadecimal letters both stay, while the minus and "G" are
    // dropped.
    QTest::keyClicks(data(3), "aF-G");
    EXPECT_EQ(data(3)->text(), "aF");
}

// The pulse box (1) and the distance box (2) update each other through the move unit's factor, and
// the label shows the unit.
TEST_F(BuilderFixture, LinkedTravelBoxesFollowTheMoveUnit) {
    h.shell->state.gtypConfig.MoveUnit = 100;  // mm, 100 pulses per mm
    b->SelectCommand(0x82);
    EXPECT_EQ(b->findChild<QLabel*>("lblData_2")->text(), "移動量(mm)");
    data(1)->clear();
    QTest::keyClicks(data(1), "10000");
    // 10000 pulses divided by a factor of 100 gives 100, shown with three decimals.
    EXPECT_EQ(data(2)->text(), "100.000");
    data(2)->clear();
    QTest::keyClicks(data(2), "2.5");
    // Typing in the distance box works the other way: 2.5 times 100 gives 250 pulses.
    EXPECT_EQ(data(1)->text(), "250");
    data(2)->clear();
    QTest::keyClicks(data(2), "-1");
    // The sign carries over, so -1 becomes -100 pulses.
    EXPECT_EQ(data(1)->text(), "-100");
    h.shell->state.gtypConfig.MoveUnit = 0x1000;  // turns, 0 pulses: factor 1
    b->SelectCommand(0x83);
    EXPECT_EQ(b->findChild<QLabel*>("lblData_2")->text(), "移動量(回転)");
    // setText alone is enough to update the linked box; no typing is needed.
    data(1)->setText("7");
    EXPECT_EQ(data(2)->text(), "7.000");
}

// The builder is a fixed-size tool window without close, minimize or maximize buttons.
TEST_F(BuilderFixture, ListsLoadingAndTheFixedToolWindow) {
    EXPECT_EQ(b->windowTitle(), "コマンド一覧");
    const Qt::WindowFlags flags = b->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(b->minimumSize(), b->maximumSize());
    // A close request (the close box a window manager draws on every titled
    // window) hides it, as its openers do; it is not discarded.
    b->show();
    // close returns false because the close request is turned into a hide.
    EXPECT_FALSE(b->close());
    EXPECT_FALSE(b->isVisible());
    b->show();
    // The editor's list: 16 entries, the separator first.
    EXPECT_EQ(list()->count(), 16);
    b->SetParameter("");
    // An empty command selects the separator line at index 0.
    EXPECT_EQ(list()->currentIndex(), 0);
    EXPECT_EQ(list()->currentText(), "－－－－－－－－－");
    editorBox(0)->setText("028000");
    regist();
    // Registering on the separator writes the empty command, which clears the editor's box.
    EXPECT_EQ(editorBox(0)->text(), "");
    b->SetParameter("0124");  // not in the editor's list
    EXPECT_EQ(list()->currentIndex(), 0);
    // Loading reads the override tick and value from the command: 0x04 in the option byte, and
    // FFFFFF9C as a signed 32-bit value is -100.
    b->SetParameter("068004FFFFFF9C");
    EXPECT_EQ(list()->currentText(), "即停止");
    EXPECT_TRUE(b->findChild<QCheckBox*>("chkOverride")->isChecked());
    EXPECT_EQ(overrideBox()->text(), "-100");
    // The separate-deceleration initial setting shows boxes 2 and 4 and ticks optCommon1_1.
    b->SetParameter("0E00181F40271006400007D0000BB8");
    EXPECT_EQ(list()->currentText(), "初期設定");
    EXPECT_TRUE(data(2)->isVisible());
    EXPECT_TRUE(data(4)->isVisible());
    EXPECT_EQ(data(2)->text(), "800");
    EXPECT_TRUE(b->findChild<QRadioButton*>("optCommon1_1")->isChecked());
    // The travel of a move reads back unsigned for a relative event, signed otherwise.
    ed->findChild<QCheckBox*>("chkPosition")->setChecked(true);
    // The same FFFFFFFF reads back as 4294967295 for a relative event. A zero rate field reads
    // back as "0000000".
    b->SetParameter("0882000000FFFFFFFF");
    EXPECT_EQ(data(1)->text(), "4294967295");
    EXPECT_EQ(data(0)->text(), "0000000");
    ed->findChild<QCheckBox*>("chkPosition")->setChecked(false);
    b->SetParameter("0882000000FFFFFFFF");
    EXPECT_EQ(data(1)->text(), "-1");
}

// "動作位置は相対位置指定" ticked, or DIRECT mode: the travel is a distance and
// its direction the direction entry; a negative travel is refused rather
// than built as a run of about 4.29 billion pulses. Unticked: signed.
TEST_F(BuilderFixture, NegativeTravelIsRefusedWhereTheTravelIsRelative) {
    const std::string refused =
        "パルス数異常。相対位置指定ではパルス数は0-4294967295の範囲で指定してください。"
        "移動の向き（符号）は回転方向で指定します。";
    auto* relative = ed->findChild<QCheckBox*>("chkPosition");
    ASSERT_NE(relative, nullptr);
    auto fill = [&] {
        b->SelectCommand(0x82);
        data(0)->setText("1000");
        data(1)->setText("-500");
        h.op.messages.clear();
        regist();
    };
    // The relative context refuses -500, puts the focus on the travel box and leaves the editor
    // box as it was.
    relative->setChecked(true);
    editorBox(0)->setText("028000");
    fill();
    ASSERT_EQ(h.op.messages.size(), 1u);
    EXPECT_EQ(h.op.messages[0].text, refused);
    EXPECT_EQ(b->focusWidget(), data(1));
    EXPECT_EQ(editorBox(0)->text(), "028000");

    relative->setChecked(false);
    fill();
    EXPECT_TRUE(h.op.messages.empty());
    // In the absolute context -500 builds as FFFFFE0C, its 32-bit two's complement, and is written
    // into the editor's first box.
    EXPECT_EQ(editorBox(0)->text(), "0882001F40FFFFFE0C");

    // Asking the shell for the console window creates it through the fixture's factory.
    h.shell->windows().console();
    ASSERT_NE(console, nullptr);
    // chkPosition is still unticked here, so this refusal comes from DIRECT mode with the console
    // list.
    h.shell->link.setMode(Mode::Direct);
    b->SetCommandList(CommandBuilderWindow::kDirectConsole);
    fill();
    ASSERT_EQ(h.op.messages.size(), 1u);
    EXPECT_EQ(h.op.messages[0].text, refused);
    // A refused build sends nothing to the console.
    EXPECT_TRUE(console->received.empty());
}

TEST_F(BuilderFixture, RegistWritesWhereTheContextSays) {
    // The initial-setting list: a good result into the settings window, a failed one nowhere.
    h.shell->windows().settings();
    ASSERT_NE(settings, nullptr);
    b->SetCommandList(CommandBuilderWindow::kInitialSetting);
    // The initial-setting list holds a single entry.
    EXPECT_EQ(list()->count(), 1);
    b->SetParameter(DefaultInitCommand);
    editorBox(0)->setText("028000");
    // With the initial-setting list, "登録" writes to the settings window and not to the editor box.
    regist();
    EXPECT_EQ(settings->received, std::vector<std::string>{DefaultInitCommand});
    // A start rate of 5 is below the 123 minimum, so the check fails and the settings window
    // receives nothing more.
    data(0)->setText("5");
    regist();
    EXPECT_EQ(settings->received.size(), 1u);
    EXPECT_EQ(editorBox(0)->text(), "028000");
    // DIRECT mode: the console, also an empty result.
    h.shell->windows().console();
    ASSERT_NE(console, nullptr);
    h.shell->link.setMode(Mode::Direct);
    b->SetCommandList(CommandBuilderWindow::kDirectConsole);
    // Code 0x24 is in the console's list and is written exactly as loaded.
    b->SetParameter("0124");
    EXPECT_EQ(list()->currentText(), "アラームクリア");
    regist();
    EXPECT_EQ(console->received, std::vector<std::string>{"0124"});
    b->SelectCommand(0x86);
    data(0)->setText("5");
    h.op.messages.clear();
    regist();  // a failed check: the message, nothing written
    EXPECT_EQ(h.op.messages.size(), 1u);
    EXPECT_EQ(console->received.size(), 1u);
    b->SetParameter("");
    regist();  // the separator line: the empty command
    EXPECT_EQ(console->received, (std::vector<std::string>{"0124", ""}));
    // NORMAL mode: nothing.
    h.shell->link.setMode(Mode::Normal);
    h.op.messages.clear();
    // With the console list in NORMAL mode, "登録" sends to neither window.
    regist();
    EXPECT_EQ(console->received.size(), 2u);
    EXPECT_EQ(settings->received.size(), 1u);
}

}  // namespace
}  // namespace lintor::test
