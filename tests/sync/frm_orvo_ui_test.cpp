// The detailed settings window in the whole program: its controls, key
// filters, ranges, OK/Cancel/close box, registering to and reading back from
// the simulated device, and the command builder for the initial setting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "support/sim_device.h"
#include "support/ui_harness.h"
#include "support/window_stubs.h"
#include "sync/frm_orvo.h"
#include "ui/ui_setup.h"

namespace lintor::test {
namespace {

// Starts the whole shell against a simulated device. The settings window comes from its real
// factory, and the command builder and event editor are stubs whose pointers the fixture keeps.
struct OrvoFixture : ::testing::Test {
    ShellHarness h;
    SimDevice sim;
    BuilderStub* builder = nullptr;
    EditorStub* editor = nullptr;

    void SetUp() override {
        // Attaching before start gives every line the shell writes to the harness port the
        // simulator's reply.
        sim.attach(h.port);
        h.registerWindows = [this](WindowRegistry& r) {
            r.frmORVO.setFactory([](WindowContext& c) { return new frmORVO(c); });
            // The factories record the stubs they create, so builder and editor stay null until
            // the shell builds those windows.
            r.frmCommand.setFactory([this](WindowContext&) { return builder = new BuilderStub; });
            r.frmEvents.setFactory([this](WindowContext&) { return editor = new EditorStub; });
        };
        h.start();
        // Start-up may show messages, so clearing them lets each test count only its own.
        h.op.messages.clear();
    }
    AppState& state() { return h.shell->state; }
    // The cast holds because the factory above builds the settings window as a frmORVO.
    frmORVO* w() { return static_cast<frmORVO*>(h.shell->windows().settings()); }
    template <class T = QWidget>
    T* c(const QString& name) {
        // A missing control fails the test by name but still returns null, so loops over names can
        // skip it.
        T* found = w()->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QLineEdit* box(const char* name) { return c<QLineEdit>(name); }
    void click(const char* name) { c<QPushButton>(name)->click(); }
    // cmdORVO of the event list.
    void open() { h.shell->regist()->button("cmdORVO")->click(); }
    // Closing the window schedules its deletion; this runs pending deletions so a QPointer to it
    // reads null.
    void processDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(OrvoFixture, ControlsCaptionsLimitsAndPlace) {
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"chkAuto", "自動実行を行う"},
        {"lblAuto", "自動実行を行うイベント番号"},
        {"chkIsEventNo", "イベント番号指定による動作"},
        {"lblInitialize", "デフォルト初期設定"},
        {"cmdInitialize", "..."},
        {"lblUnit", "移動量"},
        {"lblEqual", "＝"},
        {"lblPulse", "パルス"},
        {"chkLimitEnable_0", "FLimit"},
        {"chkLimitEnable_1", "ORG2"},
        {"chkLimitEnable_2", "ORG1"},
        {"chkLimitEnable_3", "BLimit"},
        {"chkLimitLogic_0", "FLimit"},
        {"chkLimitLogic_3", "BLimit"},
        {"optStep_0", "フルステップ"},
        {"optStep_1", "ハーフステップ"},
        {"chkCD", "自動電流低減制御を有効にする"},
        {"cmdRegist", "ORVO-7000へ登録"},
        {"cmdOK", "OK"},
        {"cmdCancel", "キャンセル"},
    };
    for (const auto& [name, text] : captions) {
        QWidget* widget = c(name);
        if (!widget) continue;
        const QVariant t = widget->property("text");
        EXPECT_EQ(t.toString(), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(c<QGroupBox>("fraLimitEnable")->title(), "リミットイネーブル");
    EXPECT_EQ(c<QGroupBox>("fraLimitLogic")->title(), "リミット論理（チェックのあるとき正論理）");
    EXPECT_EQ(c<QGroupBox>("fraStep")->title(), "フルステップ／ハーフステップ");
    EXPECT_EQ(w()->windowTitle(), "ORVO-7000詳細設定");
    EXPECT_TRUE(w()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w()->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    QComboBox* unit = c<QComboBox>("cboUnit");
    ASSERT_EQ(unit->count(), 3);
    EXPECT_EQ(unit->itemText(0), "1mm");
    EXPECT_EQ(unit->itemText(1), "1回転");
    EXPECT_EQ(unit->itemText(2), "1°");
    EXPECT_FALSE(unit->isEditable());
    // Position and size are given in twips and converted with TwipsToPixels.
    EXPECT_EQ(box("txtInitialize")->geometry(), QRect(TwipsToPixels(1920), TwipsToPixels(1320),
                                                      TwipsToPixels(3255), TwipsToPixels(300)));

    // cmdORVO reads the settings into it and shows it just below the main window.
    state().gtypConfig.MoveUnit = 4296;
    state().gtypConfig.AutoRun = -1;
    state().gtypConfig.AutoRunEvent = 7;
    open();
    EXPECT_TRUE(w()->isVisible());
    EXPECT_EQ(unit->currentIndex(), 1);
    EXPECT_EQ(box("txtUnit")->text(), "200");
    // While AutoRun is yes the event is shown without a leading zero.
    EXPECT_EQ(box("txtAuto")->text(), "7");
    EXPECT_TRUE(box("txtAuto")->isEnabled());
    // The output directory is created first so the screenshot can be written into it.
    QDir().mkpath(LINTOR_TEST_OUTPUT_DIR);
    w()->grab().save(QStringLiteral(LINTOR_TEST_OUTPUT_DIR "/frmORVO.png"));
    const QRect main = h.shell->main()->frameGeometry();
    // The frame's top-left sits at the main window's left edge, at its top plus its height.
    EXPECT_EQ(w()->frameGeometry().topLeft(), QPoint(main.left(), main.top() + main.height()));

    // It follows the main window's minimise and restore.
    h.shell->MinimiseAll();
    EXPECT_FALSE(w()->isEnabled());
    h.shell->RestoreAll();
    EXPECT_TRUE(w()->isEnabled());
}

// Every field goes to the simulated device with "ORVO-7000へ登録" and comes
// back unchanged with the settings acquisition, in both of its states.
TEST_F(OrvoFixture, EveryFieldRoundTripsThroughTheDevice) {
    struct Setting {
        bool autoRun;
        const char* autoEvent;
        bool byEventNo;
        const char* init;
        int unit;
        const char* pulses;
        std::array<bool, 4> enable, logic;
        int step;
        bool cd;
        std::vector<std::string> sent;  // some of the lines that go to the device
    };
    // First setting: unit 1 with 200 pulses gives 10C8. Second: unit 2 and 4095 pulses give 2 x
    // 4096 + 4095 = 12287, sent as 2FFF, and only enable box 0 checked gives 07. Third: event 62
    // goes out as 3E, and unit 0 with 0 pulses as 0000.
    const Setting settings[] = {
        {true,
         "12",
         false,
         "0900000FA0032000012C",
         1,
         "200",
         {false, true, true, true},
         {true, false, true, false},
         0,
         false,
         {"CONFIG 00 0C", "CONFIG 01 FF", "CONFIG 02 08", "CONFIG 03 05", "CONFIG 04 01",
          "CONFIG 05 01", "CONFIG 06 0900000FA0032000012C", "CONFIG 07 10C8"}},
        {false,
         "00",
         true,
         "",
         2,
         "4095",
         {true, false, false, false},
         {false, true, false, true},
         1,
         true,
         {"CONFIG 00 00", "CONFIG 01 00", "CONFIG 02 07", "CONFIG 03 0A", "CONFIG 04 00",
          "CONFIG 05 00", "CONFIG 06 00", "CONFIG 07 2FFF"}},
        {true,
         "62",
         true,
         DefaultInitCommand,
         0,
         "0",
         {false, false, false, false},
         {false, false, false, false},
         0,
         true,
         {"CONFIG 00 3E", "CONFIG 07 0000"}},
    };
    open();
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.pulses);
        c<QCheckBox>("chkAuto")->setChecked(s.autoRun);
        box("txtAuto")->setText(s.autoEvent);
        c<QCheckBox>("chkIsEventNo")->setChecked(s.byEventNo);
        box("txtInitialize")->setText(s.init);
        c<QComboBox>("cboUnit")->setCurrentIndex(s.unit);
        box("txtUnit")->setText(s.pulses);
        for (int i = 0; i < 4; ++i) {
            c<QCheckBox>(QString("chkLimitEnable_%1").arg(i))->setChecked(s.enable[i]);
            c<QCheckBox>(QString("chkLimitLogic_%1").arg(i))->setChecked(s.logic[i]);
        }
        c<QRadioButton>(QString("optStep_%1").arg(s.step))->setChecked(true);
        c<QCheckBox>("chkCD")->setChecked(s.cd);

        state().gblnIsDataChanged = false;
        h.op.messages.clear();
        // No declines the reset, so the two messages counted below are the reset question and the
        // reminder that follows it.
        h.op.answers = {Answer::No};
        h.port.calls.clear();
        click("cmdRegist");
        for (const std::string& line : s.sent) {
            // Each expected line must appear among the calls with CR LF and an 80 ms wait; the
            // order is not checked.
            const FakeTransport::Call call{line + "\r\n", 80};
            EXPECT_NE(std::find(h.port.calls.begin(), h.port.calls.end(), call), h.port.calls.end())
                << line;
        }
        ASSERT_EQ(h.op.messages.size(), 2u);
        EXPECT_EQ(h.op.messages[0].text,
                  "登録完了。設定を有効にするためにはORVO-7000の本体のリセットが必要です。"
                  "リセットしますか？");
        // A successful register clears the data-changed flag and leaves the window open.
        EXPECT_FALSE(state().gblnIsDataChanged);
        EXPECT_TRUE(w()->isVisible());
        const DeviceConfig registered = state().gtypConfig;

        DeviceConfig acquired;
        // The acquire reads the simulator through the shell's link and must give back what the
        // register stored in state.
        EXPECT_TRUE(AcquireConfigData(h.shell->link, h.op, acquired).succeeded());
        EXPECT_EQ(acquired, registered);
        state().gtypConfig = acquired;
        // Loading the acquired config must restore every control as set above, including 00 in
        // txtAuto when AutoRun is off.
        w()->ReadObjectData();
        EXPECT_EQ(c<QCheckBox>("chkAuto")->isChecked(), s.autoRun);
        EXPECT_EQ(box("txtAuto")->text(), s.autoEvent);
        EXPECT_EQ(c<QCheckBox>("chkIsEventNo")->isChecked(), s.byEventNo);
        EXPECT_EQ(box("txtInitialize")->text(), s.init);
        EXPECT_EQ(c<QComboBox>("cboUnit")->currentIndex(), s.unit);
        EXPECT_EQ(box("txtUnit")->text(), s.pulses);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c<QCheckBox>(QString("chkLimitEnable_%1").arg(i))->isChecked(), s.enable[i]);
            EXPECT_EQ(c<QCheckBox>(QString("chkLimitLogic_%1").arg(i))->isChecked(), s.logic[i]);
        }
        EXPECT_TRUE(c<QRadioButton>(QString("optStep_%1").arg(s.step))->isChecked());
        EXPECT_EQ(c<QCheckBox>("chkCD")->isChecked(), s.cd);
    }
}

TEST_F(OrvoFixture, BoxesTakeOnlyWhatTheirFiltersAdmitTypedOrPasted) {
    open();
    c<QCheckBox>("chkAuto")->setChecked(true);
    struct Case {
        const char* box;
        const char* typed;
        const char* kept;
    } typedCases[] = {
        {"txtAuto", "1a-2", "12"},
        {"txtAuto", "345", "34"},
        {"txtUnit", "4x0 9 6 1", "4096"},
        {"txtInitialize", "09g0\r0a ", "09g00a "},  // plain: kept as typed
        {"txtInitialize", "0123456789ABCDEF0123456789ABCDEF99", "0123456789ABCDEF0123456789ABCDEF"},
    };
    // Each key passes the box's filter. txtAuto keeps two digits and txtUnit four, dropping other
    // keys. txtInitialize keeps any key but CR, up to 32 characters, so 34 typed keep 32.
    for (const auto& k : typedCases) {
        QLineEdit* b = box(k.box);
        b->clear();
        QTest::keyClicks(b, k.typed);
        EXPECT_EQ(b->text(), k.kept) << k.box << " " << k.typed;
    }
    struct Paste {
        const char* box;
        const char* pasted;
        const char* kept;
    } pastes[] = {
        // Surrounding spaces and line ends go; what is inside is judged whole.
        {"txtAuto", "7\r\n", "7"},
        {"txtAuto", " 45 ", "45"},
        {"txtAuto", "4 5", ""},
        {"txtUnit", "300\n", "300"},
        {"txtUnit", "１２", ""},   // full-width digits
        {"txtUnit", "12345", ""},  // too long: refused, never cut
        {"txtInitialize", "0900001F40\r\nINIT", ""},
        {"txtInitialize", "\t0486400000\r\n", "0486400000"},
        {"txtInitialize", "09 00", "09 00"},
        {"txtInitialize", "0a82ff", "0a82ff"},
        {"txtInitialize", "0123456789ABCDEF0123456789ABCDEF9", ""},  // 33: refused whole
    };
    // Each box is cleared first, so an empty result means the whole paste was refused. The limits
    // match typing: 12345 is too long for txtUnit and 33 characters for txtInitialize.
    for (const auto& k : pastes) {
        QLineEdit* b = box(k.box);
        b->clear();
        QApplication::clipboard()->setText(QString::fromUtf8(k.pasted));
        b->paste();
        EXPECT_EQ(b->text(), k.kept) << k.box << " " << k.pasted;
    }
    // txtAuto follows chkAuto.
    c<QCheckBox>("chkAuto")->click();
    EXPECT_FALSE(box("txtAuto")->isEnabled());
    c<QCheckBox>("chkAuto")->click();
    EXPECT_TRUE(box("txtAuto")->isEnabled());
}

TEST_F(OrvoFixture, OutOfRangeValuesStoreNothing) {
    struct Case {
        bool autoRun;
        const char* autoEvent;
        const char* pulses;
        const char* focused;
        const char* message;
    } cases[] = {
        {true, "63", "1", "txtAuto",
         "自動実行イベント番号異常。イベント番号は1-62の範囲で指定してください。"},
        {true, "0", "1", "txtAuto",
         "自動実行イベント番号異常。イベント番号は1-62の範囲で指定してください。"},
        {false, "00", "4096", "txtUnit", "移動量異常。パルス数は0-4095の範囲で指定してください。"},
    };
    open();
    const DeviceConfig before = state().gtypConfig;
    // OK and register run the same check before anything else. Each shows one message and moves
    // focus to the offending box. gtypConfig, the change flag and the port are left untouched, and
    // the window stays open.
    for (const char* button : {"cmdOK", "cmdRegist"}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(button) + " " + k.focused);
            c<QCheckBox>("chkAuto")->setChecked(k.autoRun);
            box("txtAuto")->setText(k.autoEvent);
            box("txtUnit")->setText(k.pulses);
            state().gblnIsDataChanged = false;
            h.op.messages.clear();
            h.port.calls.clear();
            click(button);
            ASSERT_EQ(h.op.messages.size(), 1u);
            EXPECT_EQ(h.op.messages[0].text, k.message);
            EXPECT_EQ(w()->focusWidget(), box(k.focused));
            EXPECT_EQ(state().gtypConfig, before);
            EXPECT_FALSE(state().gblnIsDataChanged);
            EXPECT_TRUE(h.port.calls.empty());
            EXPECT_TRUE(w()->isVisible());
        }
    }
}

// A stored value is shown whole, never cut to the box's length: OK and
// "ORVO-7000へ登録" then refuse an out-of-range one and send nothing.
TEST_F(OrvoFixture, LoadedValuesAreShownWholeAndRefusedWhenOutOfRange) {
    // 34 characters, two more than txtInitialize takes when typed.
    const std::string longInit = "0e00181f40271006400007d0000bb8" + std::string("0102");
    state().gtypConfig.AutoRun = -1;
    // 100 is outside 1 to 62 and has three digits, one more than txtAuto takes.
    state().gtypConfig.AutoRunEvent = 100;
    state().gtypConfig.DefaultInit = longInit;
    open();
    // Loading sets the text directly, so neither length limit cuts it.
    EXPECT_EQ(box("txtAuto")->text(), "100");
    EXPECT_EQ(box("txtInitialize")->text(), QString::fromStdString(longInit));
    const DeviceConfig before = state().gtypConfig;
    for (const char* button : {"cmdOK", "cmdRegist"}) {
        SCOPED_TRACE(button);
        h.op.messages.clear();
        h.port.calls.clear();
        click(button);
        ASSERT_EQ(h.op.messages.size(), 1u);
        EXPECT_EQ(h.op.messages[0].text,
                  "自動実行イベント番号異常。イベント番号は1-62の範囲で指定してください。");
        EXPECT_EQ(w()->focusWidget(), box("txtAuto"));
        EXPECT_EQ(state().gtypConfig, before);
        EXPECT_TRUE(h.port.calls.empty());
    }
    // A loaded value longer than its box can be corrected; it never grows.
    QLineEdit* autoBox = box("txtAuto");
    // With the cursor at the end, a new digit is refused because the text is already past the
    // limit, but Backspace still shortens it.
    autoBox->setCursorPosition(3);
    QTest::keyClick(autoBox, Qt::Key_5);
    EXPECT_EQ(autoBox->text(), "100");
    QTest::keyClick(autoBox, Qt::Key_Backspace);
    EXPECT_EQ(autoBox->text(), "10");
    // The long initial setting is kept exactly as it was loaded.
    click("cmdOK");
    EXPECT_EQ(state().gtypConfig.AutoRunEvent, 10);
    EXPECT_EQ(state().gtypConfig.DefaultInit, longInit);
}

TEST_F(OrvoFixture, OkCancelAndTheCloseBox) {
    // An event whose distance column depends on the travel unit.
    state().gtypEvents[1].Commands[0] = "0A82000000000003E800";
    h.shell->regist()->ReadAllEvents();
    auto row1 = [this] {
        QString all;
        for (int col = 0; col < 6; ++col) all += h.shell->regist()->cellText(1, col) + "|";
        return all;
    };
    const QString before = row1();

    open();
    c<QComboBox>("cboUnit")->setCurrentIndex(1);
    box("txtUnit")->setText("200");
    // Cancel hides the window without storing, so MoveUnit and the grid stay as they were.
    click("cmdCancel");
    EXPECT_FALSE(w()->isVisible());
    EXPECT_NE(state().gtypConfig.MoveUnit, 4296);
    EXPECT_EQ(row1(), before);

    open();
    // Opening reads the stored settings again, replacing the cancelled 200.
    EXPECT_EQ(box("txtUnit")->text(), "0");  // read afresh: the cancelled edit is gone
    c<QComboBox>("cboUnit")->setCurrentIndex(1);
    box("txtUnit")->setText("200");
    c<QCheckBox>("chkAuto")->setChecked(true);
    box("txtAuto")->setText("12");
    state().gblnIsDataChanged = false;
    state().gblnIsConfigChanged = false;
    // The builder is shown before OK so the test can see OK hide it while the event editor is not
    // visible.
    h.shell->windows().builder()->widget()->show();
    click("cmdOK");
    EXPECT_FALSE(w()->isVisible());
    EXPECT_EQ(state().gtypConfig.MoveUnit, 4296);
    EXPECT_EQ(state().gtypConfig.AutoRun, -1);
    EXPECT_EQ(state().gtypConfig.AutoRunEvent, 12);
    EXPECT_TRUE(state().gblnIsDataChanged);
    EXPECT_TRUE(state().gblnIsConfigChanged);
    EXPECT_FALSE(builder->isVisible());  // the editor is not shown
    // OK rebuilds the event grid with the new unit and shows no message.
    EXPECT_NE(row1(), before);           // the grid was rebuilt with the new unit
    EXPECT_TRUE(h.op.messages.empty());

    // The close box: the builder stays while the editor is shown, the window
    // goes and comes back afresh, the settings count as changed.
    open();
    // With the event editor shown, the builder must stay open when the settings window closes.
    h.shell->windows().editor()->widget()->show();
    builder->show();
    state().gblnIsConfigChanged = false;
    QPointer<QWidget> old = w();
    // Closing deletes the window, and processDeletes runs the deferred deletion so the QPointer
    // goes null.
    old->close();
    processDeletes();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(builder->isVisible());
    EXPECT_TRUE(state().gblnIsConfigChanged);
    state().gblnIsConfigChanged = false;
    // A new window is built through the factory and loads the settings, which sets the
    // config-changed flag again.
    open();
    EXPECT_TRUE(w()->isVisible());
    EXPECT_TRUE(state().gblnIsConfigChanged);  // loaded afresh
    EXPECT_EQ(box("txtUnit")->text(), "200");  // from the settings
}

TEST_F(OrvoFixture, InitialSettingGoesThroughTheBuilder) {
    open();
    box("txtInitialize")->setText("0900001F4006400007D0");
    builder->hide();
    // The button shows the builder on the initial-setting list with the box's text as its
    // parameter, right of this window with the bottoms aligned.
    click("cmdInitialize");
    ASSERT_FALSE(builder->lists.empty());
    EXPECT_EQ(builder->lists.back(), CommandBuilderWindow::kInitialSetting);
    EXPECT_EQ(builder->parameters.back(), "0900001F4006400007D0");
    EXPECT_TRUE(builder->isVisible());
    const QRect me = w()->frameGeometry(), b = builder->frameGeometry();
    EXPECT_EQ(b.left(), me.x() + me.width());
    EXPECT_EQ(b.bottom(), me.bottom());

    // The builder's "登録" writes the box; an empty command leaves it.
    w()->SetInitialSetting("0900000FA0032000012C");
    EXPECT_EQ(box("txtInitialize")->text(), "0900000FA0032000012C");
    // An empty command from the builder leaves the box as it was.
    w()->SetInitialSetting("");
    EXPECT_EQ(box("txtInitialize")->text(), "0900000FA0032000012C");

    // Focus entering the box: the list again while the builder is shown,
    // the box's text in any case.
    const std::size_t lists = builder->lists.size();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(box("txtInitialize"), &in);
    EXPECT_EQ(builder->lists.size(), lists + 1);
    EXPECT_EQ(builder->parameters.back(), "0900000FA0032000012C");
    builder->hide();
    box("txtInitialize")->setText("0486400000");
    QApplication::sendEvent(box("txtInitialize"), &in);
    // The list count stays at lists + 1 while the builder is hidden, yet the parameter still
    // follows the new text.
    EXPECT_EQ(builder->lists.size(), lists + 1);
    EXPECT_EQ(builder->parameters.back(), "0486400000");
}

// Without a frmCommand factory there is no builder, so cmdInitialize is disabled while cmdORVO
// stays enabled.
TEST(OrvoWithoutBuilder, InitialSettingButtonIsOff) {
    ShellHarness h;
    h.registerWindows = [](WindowRegistry& r) {
        r.frmORVO.setFactory([](WindowContext& c) { return new frmORVO(c); });
    };
    h.start();
    EXPECT_TRUE(h.shell->regist()->button("cmdORVO")->isEnabled());
    QWidget* w = h.shell->windows().settings()->widget();
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdInitialize")->isEnabled());
}

}  // namespace
}  // namespace lintor::test
