// Start-up, the mode change, the probe, the menus and shutdown, with a
// scripted device behind the serial port.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>

#include "files/event_file.h"
#include "link/modes.h"
#include "model/program_info.h"
#include "shell/frm_progress.h"
#include "support/sim_device.h"
#include "support/ui_harness.h"
#include "ui/gui_operator.h"
#include "ui/ui_setup.h"

namespace lintor::test {
namespace {

// Stand-ins for windows built elsewhere: they log what the shell asks of them.
class StandInEditor : public QWidget, public EventEditorWindow {
public:
    // The object name is what the shell's lookup by name uses, so s.window("frmEvents") finds this
    // widget. The log is held by reference, so every entry lands in the test's own vector.
    explicit StandInEditor(std::vector<std::string>& log) : log_(log) {
        setObjectName("frmEvents");
    }
    QWidget* widget() override { return this; }
    // Each contract call the shell makes appends one line, so a test can compare the exact order
    // of calls the shell issued.
    void ReadEvent(int n) override { log_.push_back("ReadEvent " + std::to_string(n)); }
    void SelectCommandBox(int i) override {
        log_.push_back("SelectCommandBox " + std::to_string(i));
    }
    void ShowToolWindow() override { log_.push_back("ShowToolWindow"); }
    void FocusOk() override { log_.push_back("FocusOk"); }
    // These two setters record nothing; no test here checks them.
    void SetSelectedCommand(const std::string&) override {}
    void SetParameterText(const std::string&) override {}
    std::vector<std::string>& log_;
};

// Stands in for the console window. Its receive timer is the only state it keeps, so a test can
// read isActive() to see whether the shell turned the console's poll on or off.
class StandInConsole : public QWidget, public ConsoleWindow {
public:
    explicit StandInConsole(std::vector<std::string>& log) : log_(log) {
        setObjectName("frmDirect");
        tmrReceive.setInterval(100);
    }
    QWidget* widget() override { return this; }
    // The shell switches the poll through this call; the 100 ms interval set in the constructor
    // stays the same across every start and stop.
    void SetReceiveEnabled(bool on) override {
        if (on)
            tmrReceive.start();
        else
            tmrReceive.stop();
    }
    void ShowBuilder() override { log_.push_back("console ShowBuilder"); }
    void FocusCommand() override { log_.push_back("console FocusCommand"); }
    void SetCommandFromBuilder(const std::string&) override {}
    QTimer tmrReceive;
    std::vector<std::string>& log_;
};

// The message expected when the device is absent; see the start-up test that runs without a
// device.
const std::string kNoReply = "ORVO-7000からの返信がないか、異常です。";
// The message expected when a reply arrives but cannot be parsed, as when the mode line is the
// bare word.
const std::string kBadReply = "ORVO-7000からの返信が異常です。";
// The file menu items that the mode test expects enabled only in mode 0, with print always off.
const char* const kFileItems[] = {"mnuFileNew", "mnuFileLoad", "mnuFileSave", "mnuFileCompare",
                                  "mnuFilePrint"};

// The device starts in DIRECT; start-up must switch it to SET (mode index 0), open the port, and
// start the 500 ms probe timer without showing any message.
TEST(StartUp, WithADeviceEntersSetModeAndShowsTheEventList) {
    ShellHarness h;
    h.device.mode = "DIRECT";
    Shell& s = h.start();
    EXPECT_TRUE(s.main()->isVisible());
    EXPECT_TRUE(s.regist()->isVisible());
    EXPECT_EQ(s.main()->modeIndex(), 0);
    EXPECT_EQ(h.device.mode, "SET");  // the device was put into SET
    EXPECT_TRUE(h.op.messages.empty());
    EXPECT_TRUE(s.main()->tmrComm()->isActive());
    EXPECT_EQ(s.main()->tmrComm()->interval(), 500);
    EXPECT_TRUE(h.port.isOpen());
    EXPECT_EQ(s.main()->windowTitle(), "ORVO-7000 Lintor");
    // The event list opens just below the main window.
    EXPECT_GE(s.regist()->y(), s.main()->y() + s.main()->height());
}

// Start-up builds the windows, children of the main window, in their order;
// shutdown deletes them in another.
TEST(StartUp, LoadsTheWindowsInTheirOrderAndShutdownUnloadsThemInTheirs) {
    ShellHarness h;
    h.registerWindows = RegisterWindows;
    Shell& s = h.start();
    std::vector<std::string> loaded;
    auto unloaded = std::make_shared<std::vector<std::string>>();
    // Direct children of the main window come in creation order. Only widgets whose names start
    // with "frm" are kept, and the client area is left out. The destroyed signal then records the
    // unload order. A shared_ptr keeps the vector alive inside each lambda after the loop ends.
    for (QObject* o : s.main()->children()) {
        const std::string name = o->objectName().toStdString();
        // rfind(..., 0) != 0 is a prefix test: it rejects any name that does not start with "frm".
        if (!o->isWidgetType() || name.rfind("frm", 0) != 0 || name == "frmMain_client") continue;
        loaded.push_back(name);
        QObject::connect(o, &QObject::destroyed, [unloaded, name] { unloaded->push_back(name); });
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{"frmRegist", "frmEvents", "frmDirect", "frmCommand",
                                                "frmAbout", "frmCOMM", "frmORVO", "frmLog",
                                                "frmOrigin", "frmProgress"}));
    // Each slot in load order must hold a window, and a lookup by that window's object name must
    // return the same widget.
    for (AnyWindowSlot* slot : s.loadOrder()) {
        ASSERT_NE(slot->loadedWindow(), nullptr);
        EXPECT_EQ(s.window(slot->loadedWindow()->widget()->objectName()),
                  slot->loadedWindow()->widget());
    }
    EXPECT_TRUE(s.Shutdown());
    EXPECT_EQ(*unloaded, (std::vector<std::string>{"frmORVO", "frmEvents", "frmRegist", "frmDirect",
                                                   "frmAbout", "frmCOMM", "frmLog", "frmProgress",
                                                   "frmOrigin", "frmCommand"}));
    // After Shutdown, every slot in unload order has let its window go.
    for (AnyWindowSlot* slot : s.unloadOrder()) EXPECT_EQ(slot->loadedWindow(), nullptr);
}

TEST(StartUp, TalksToTheDeviceInItsOrder) {
    // The simulator's device starts in NORMAL mode.
    ShellHarness h;
    SimDevice sim;
    sim.attach(h.port);
    Shell& s = h.start();
    EXPECT_TRUE(h.op.messages.empty());
    // Each check is a blank line with a 20 ms wait, then MODE, SET, VER and NORMAL at 40 ms each.
    // The check runs twice, once for the major version and once for the revision. After that,
    // blank, MODE and SET enter SET mode.
    const std::vector<FakeTransport::Call> check = {
        {"\r\n", 20}, {"MODE\r\n", 40}, {"SET\r\n", 40}, {"VER\r\n", 40}, {"NORMAL\r\n", 40}};
    std::vector<FakeTransport::Call> expected = check;            // the major version
    expected.insert(expected.end(), check.begin(), check.end());  // the revision
    for (FakeTransport::Call c :
         {FakeTransport::Call{"\r\n", 20}, {"MODE\r\n", 40}, {"SET\r\n", 40}}) {
        expected.push_back(c);  // SET mode
    }
    EXPECT_EQ(h.port.calls, expected);
    // The waits add up as follows: one check is 20 + 4 × 40 = 180 ms, two checks are 360 ms, and
    // the final SET sequence adds 20 + 40 + 40 = 100 ms, giving 460.
    int waits = 0;
    for (const auto& c : h.port.calls) waits += c.waitMs;
    EXPECT_EQ(waits, 460);  // what bench/startup_bench.sh takes off
    EXPECT_EQ(sim.device.mode(), orvosim::Mode::Set);
    EXPECT_EQ(s.main()->modeIndex(), 0);
}

TEST(StartUp, WithoutADeviceWarnsOnceAndTheProbeReportsIt) {
    ShellHarness h;
    h.device.connected = false;
    Shell& s = h.start();
    EXPECT_TRUE(s.main()->isVisible());
    EXPECT_TRUE(s.regist()->isVisible());
    EXPECT_EQ(h.op.texts(), std::vector<std::string>{kNoReply});
    EXPECT_EQ(s.main()->statusText(), "");
    // Cleared first, so that the probe setting it can be seen.
    s.state.gblnIsConfigChanged = false;

    // With the device absent, a probe shows the not-connected text, marks the configuration as
    // changed and leaves the timer running. Once the device answers, the next probe clears the
    // status text.
    s.Probe();
    EXPECT_EQ(s.main()->statusText().toStdString(), kNotConnectedText);
    EXPECT_TRUE(s.state.gblnIsConfigChanged);
    EXPECT_TRUE(s.main()->tmrComm()->isActive());

    h.device.connected = true;
    s.Probe();
    EXPECT_EQ(s.main()->statusText(), "");
}

TEST(StartUp, ADeviceNamingItsModeByTheBareWordIsABadReply) {
    ShellHarness h;
    h.device.modeLine = "SET";
    // The device answers the mode query with only the mode name. Start-up reports this as a bad
    // reply, and the DIRECT change reports it again, yet the mode index still moves to 1.
    Shell& s = h.start();
    EXPECT_EQ(h.op.texts(), std::vector<std::string>{kBadReply});
    h.op.messages.clear();
    s.main()->optMode(1)->click();  // DIRECT: the line is shorter still
    EXPECT_EQ(h.op.texts(), std::vector<std::string>{kBadReply});
    EXPECT_EQ(s.main()->modeIndex(), 1);
}

TEST(StartUp, CommandLinePortIsTakenAfterTheVersionCheck) {
    struct Case {
        const char* args;
        int port;
    };
    // "/C4" and "-c 3" choose ports 4 and 3. "/C0", "/C10", a non-digit, an empty number and no
    // argument all leave the port at 1.
    const Case cases[] = {{"/C4", 4}, {"-c 3", 3}, {"/C0", 1}, {"/C10", 1},
                          {"/Cx", 1}, {"/C", 1},   {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ShellHarness h;
        h.device.mode = "NORMAL";
        Shell& s = h.start(c.args);
        EXPECT_EQ(h.port.portNumber(), c.port);
        // portAtWrite records the port number at each write. Its first entry shows which port the
        // first transactions used.
        ASSERT_FALSE(h.portAtWrite.empty());
        // The first transactions (the firmware check) went to COM1.
        EXPECT_EQ(h.portAtWrite.front(), 1);
        EXPECT_EQ(s.main()->modeIndex(), 0);
    }
}

TEST(StartUp, ASecondInstanceIsRefused) {
    ShellHarness first;
    first.start();
    ShellHarness second;
    ShellOptions o = second.options();
    // Points the second shell at the first one's lock file, so the lock is already held when the
    // second shell starts.
    o.lockFile = first.dir.filePath("lintor.lock");
    Shell s(o);
    EXPECT_FALSE(s.Start({}));
    // The first line as ever; the second names the running one.
    EXPECT_EQ(second.op.texts(),
              std::vector<std::string>{"ORVO-7000 Lintorの二重起動は禁止されています。\r\n"
                                       "起動中のORVO-7000 Lintor（プロセスID " +
                                       std::to_string(::getpid()) + "）をお使いください。"});
    EXPECT_EQ(s.main(), nullptr);
    // The refusal comes before any traffic on the port.
    EXPECT_TRUE(second.port.calls.empty());
}

TEST(StartUp, AnEventFileOnTheCommandLineIsOpened) {
    ShellHarness h;
    // The file name has a space and a .dat extension; it is written first so that it exists.
    const QString existing = h.dir.filePath("line 3.dat");  // any existing file counts
    {
        EventTable events;
        events[4].Commands[0] = "0486400000";
        events[4].Comment = "搬送";
        DeviceConfig config = DeviceConfig::StartValues();
        ASSERT_TRUE(WriteEventFile(existing.toStdString(), events, config).ok);
    }
    // The existing file is taken as the event file, and the remaining words, x.OVX included, are
    // joined back into the command line with spaces.
    StartArguments a = SplitStartArguments({"/C2", existing, "x.OVX"});
    EXPECT_EQ(a.eventFile, existing);
    EXPECT_EQ(a.commandLine, "/C2 x.OVX");
    // A path ending in .Ovx is taken as the event file, and "-c" and "3" are rejoined as "-c 3".
    a = SplitStartArguments({"-c", "3", "/media/usb/LINE.Ovx"});
    EXPECT_EQ(a.eventFile, "/media/usb/LINE.Ovx");
    EXPECT_EQ(a.commandLine, "-c 3");

    ShellOptions o = h.options();
    o.eventFile = existing;
    h.shell = std::make_unique<Shell>(o);
    // Start gets its port from the argument and loads the event file from the options. The window
    // title then carries the file's base name.
    ASSERT_TRUE(h.shell->Start("/C2"));
    EXPECT_EQ(h.port.portNumber(), 2);
    EXPECT_EQ(h.shell->state.gtypEvents[4].Comment, "搬送");
    EXPECT_EQ(h.shell->state.fileName, existing.toStdString());
    EXPECT_EQ(h.shell->regist()->windowTitle().toStdString(), "登録イベント一覧  line 3.dat");
    EXPECT_TRUE(h.op.texts().empty());
}

TEST(StartUp, GraphProgramFailuresEndTheProgramWithoutShowingIt) {
    struct Case {
        GraphError create;
        GraphError reset;
        const char* start;  // the message begins with this
    };
    const Case cases[] = {
        {GraphError::NotFound, GraphError::None,
         "グラフ表示プログラム\"ZIVLO.EXE\"が見つかりません。\r\n"},
        {GraphError::NotRegistered, GraphError::None,
         "グラフ表示プログラム\"ZIVLO.EXE\"の登録情報が正しくありません。\r\n"},
        {GraphError::None, GraphError::NotLoaded,
         "グラフ表示プログラム\"ZIVLO.EXE\"のロードができていません。"},
    };
    for (const Case& c : cases) {
        ShellHarness h;
        // Each case scripts one failure, either at creation or on the ResetGraph call, and
        // start-up must stop after exactly one message.
        h.graphScript.createResults.push_back(c.create);
        if (c.reset != GraphError::None) h.graphScript.failures["ResetGraph"].push_back(c.reset);
        Shell& s = h.make();
        EXPECT_FALSE(s.Start({}));
        ASSERT_EQ(h.op.messages.size(), 1u);
        // rfind(prefix, 0) == 0 holds only when the message starts with the case's text.
        EXPECT_EQ(h.op.messages[0].text.rfind(c.start, 0), 0u) << h.op.messages[0].text;
        EXPECT_EQ(h.op.messages[0].caption, "");  // the program title
        // After the failed start, shutDown still succeeds. The main window is not shown, the port
        // was never written to and the block is not mapped.
        EXPECT_TRUE(s.shutDown());
        EXPECT_FALSE(s.main() && s.main()->isVisible());
        EXPECT_TRUE(h.port.calls.empty());  // the device was never asked
        EXPECT_FALSE(s.block.IsMapped());
    }
}

TEST(StartUp, AMissingPortIsReportedAndStartUpGoesOn) {
    ShellHarness h;
    // The open fails with NoSuchPort. Start-up still goes on and ends with the port settings'
    // message.
    h.port.openStatus = {OpenError::NoSuchPort, 2, "no such file"};
    Shell& s = h.start();
    ASSERT_FALSE(h.op.messages.empty());
    const Message& last = h.op.messages.back();
    EXPECT_EQ(last.text, "存在しない通信ポートを指定しています。");
    EXPECT_EQ(last.caption, "ORVO-7000 COMポート設定");
    EXPECT_TRUE(s.main()->isVisible());
}

TEST(Modes, WindowsTimersPortAndFileItemsFollowTheMode) {
    ShellHarness h;
    Shell& s = h.start();
    frmMain* m = s.main();
    struct Case {
        int index;
        bool fileItems, registShown, probe;
        bool portOpen;
    };
    // Each case gives the mode index, whether the file items are enabled, whether the event list
    // is shown, whether the probe is running and whether the port is open. Mode 2 closes the port
    // and mode 0 reopens it. The last case enters mode 2 again after SET.
    const Case cases[] = {{1, false, false, false, true},
                          {2, false, false, false, false},
                          {0, true, true, true, true},
                          {2, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Text set before each change, so the check that the change clears it means something.
        m->setStatusText("old text");
        m->optMode(c.index)->click();
        EXPECT_EQ(m->modeIndex(), c.index);
        for (const char* item : kFileItems) {
            // Print stays off without a print routine.
            const bool expected = c.fileItems && std::string(item) != "mnuFilePrint";
            EXPECT_EQ(m->menuItem(item)->isEnabled(), expected) << item;
        }
        EXPECT_EQ(s.regist()->isVisible(), c.registShown);
        EXPECT_EQ(m->tmrComm()->isActive(), c.probe);
        EXPECT_EQ(h.port.isOpen(), c.portOpen);
        EXPECT_EQ(m->statusText(), "");
        // Mode index 0 is SET, 1 is DIRECT and 2 is NORMAL on the device.
        EXPECT_EQ(h.device.mode, c.index == 0 ? "SET" : c.index == 1 ? "DIRECT" : "NORMAL");
    }
    EXPECT_TRUE(h.op.messages.empty());
    // The other items keep their state.
    EXPECT_TRUE(m->menuItem("mnuFileGetLastError")->isEnabled());
    EXPECT_TRUE(m->menuItem("mnuOptionComm")->isEnabled());
    EXPECT_FALSE(m->menuItem("mnuHelpHelp")->isEnabled());
}

TEST(Modes, ChoosingTheModeTheDeviceIsInSendsOnlyTheQuery) {
    ShellHarness h;
    Shell& s = h.start();
    h.device.mode = "DIRECT";
    h.port.calls.clear();
    // The device is already in DIRECT, so only the blank line and the MODE query go out; no mode
    // command is sent.
    s.main()->optMode(1)->click();
    EXPECT_EQ(h.port.texts(), (std::vector<std::string>{"\r\n", "MODE\r\n"}));
    // Leaving DIRECT resets the graph program.
    EXPECT_EQ(h.graphScript.calls.back(), "#1 ResetGraph");
}

TEST(Modes, ARefusedModeCommandNamesTheModeAndTheDeviceError) {
    ShellHarness h;
    Shell& s = h.start();
    // The device answers NORMAL with ERROR 0A. The message shows this as Error:10, the hex code
    // read as a number, and the mode index still moves to 2.
    h.device.replies["NORMAL\r\n"] = "NORMAL\r\nERROR 0A\r\n> ";
    s.main()->optMode(2)->click();
    ASSERT_EQ(h.op.messages.size(), 1u);
    EXPECT_EQ(h.op.messages[0].text.rfind("NORMALモードに設定できませんでした。\r\nError:10 ", 0),
              0u)
        << h.op.messages[0].text;
    EXPECT_EQ(s.main()->modeIndex(), 2);
}

TEST(MainWindow, MinimiseTakesTheOtherWindowsAlongAndHiddenOnesStayHidden) {
    ShellHarness h;
    Shell& s = h.start();
    // Hidden windows are never given a window state: under X11 a state
    // change maps a hidden window (an empty frame on screen).
    auto hiddenUntouched = [&s] {
        for (const char* name : {"frmEvents", "frmDirect", "frmCommand", "frmAbout", "frmCOMM",
                                 "frmLog", "frmORVO", "frmOrigin"}) {
            QWidget* w = s.window(name);
            if (!w) continue;
            EXPECT_FALSE(w->isVisible()) << name;
            EXPECT_FALSE(w->windowState() & Qt::WindowMinimized) << name;
        }
    };
    // Minimising disables and hides the event list, stops its graph poll and resets the graph
    // program.
    s.main()->setWindowState(Qt::WindowMinimized);  // as the window system would
    EXPECT_FALSE(s.regist()->isEnabled());
    // The event list, which offers no minimise of its own, goes with it.
    EXPECT_FALSE(s.regist()->isVisible());
    EXPECT_FALSE(s.regist()->tmrGraph()->isActive());
    EXPECT_EQ(h.graphScript.calls.back(), "#1 ResetGraph");
    hiddenUntouched();
    s.main()->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(s.regist()->isEnabled());
    EXPECT_FALSE(s.regist()->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(s.regist()->isVisible());
    hiddenUntouched();
    // A second round brings back the same, and only the same.
    s.main()->setWindowState(Qt::WindowMinimized);
    s.main()->setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(s.regist()->isVisible());
    hiddenUntouched();
}

TEST(MainWindow, AClickOnTheStatusBarClearsIt) {
    ShellHarness h;
    Shell& s = h.start();
    s.main()->setStatusText("ORVO-7000未接続");
    // The click goes to the label named staMain_text inside the status bar.
    QTest::mouseClick(s.main()->staMain()->findChild<QLabel*>("staMain_text"), Qt::LeftButton);
    EXPECT_EQ(s.main()->statusText(), "");
}

TEST(MainWindow, MenuCaptions) {
    ShellHarness h;
    Shell& s = h.start();
    const std::pair<const char*, const char*> items[] = {
        {"mnuFileNew", "新規作成(&N)"},
        {"mnuFileLoad", "ファイルを開く(&O)"},
        {"mnuFileSave", "名前を付けてファイルに保存(&A)"},
        {"mnuFileGetLastError", "最新エラーコード取得(&E)"},
        {"mnuFileErrorLog", "ORVO-7000動作ログ表示(&L)"},
        {"mnuFileCompare", "ORVO-7000の設定とファイルを比較(&C)"},
        {"mnuFilePrint", "印刷(&P)"},
        {"mnuFileExit", "終了(&X)"},
        {"mnuOptionComm", "通信設定(&C)"},
        {"mnuOptionReset", "リセット(&R)"},
        {"mnuOptionInit", "ORVO-7000を出荷時状態に戻す(&D)"},
        {"mnuHelpHelp", "ヘルプ(&H)"},
        {"mnuHelpVersion", "バージョン情報(&A)"},
    };
    // Each action is looked up by object name before its caption is compared, so a missing item
    // fails by name.
    for (const auto& [name, caption] : items) {
        QAction* a = s.main()->menuItem(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(), QString::fromUtf8(caption));
    }
    auto* fra = s.main()->findChild<QWidget*>("fraMode");
    ASSERT_NE(fra, nullptr);
    EXPECT_EQ(s.main()->optMode(2)->text(), "NORMAL");
}

TEST(MainWindow, SimpleMotionRegistrationFillsTheSelectedEvent) {
    ShellHarness h;
    Shell& s = h.start();
    frmRegist* r = s.regist();
    ASSERT_TRUE(r->button("cmdGraph")->isEnabled());
    // Grid rows are counted from zero, so row 4 holds event 5.
    r->grid()->setCurrentCell(4, 0);  // event 5
    s.state.gtypEvents[5].Comment = "kept";
    r->button("cmdGraph")->click();
    EXPECT_TRUE(r->tmrGraph()->isActive());
    EXPECT_EQ(r->tmrGraph()->interval(), 50);
    // The last three graph calls show how the exchange opens: status 0, then the parameters
    // loaded, then the graph shown.
    const std::vector<std::string> started(h.graphScript.calls.end() - 3,
                                           h.graphScript.calls.end());
    EXPECT_EQ(started,
              (std::vector<std::string>{"#1 SetStatus 0", "#1 LoadParams", "#1 ShowGraph"}));

    // While the status stays 0, each tick leaves the 50 ms poll running.
    s.GraphTick();  // not finished yet
    EXPECT_TRUE(r->tmrGraph()->isActive());
    h.graphScript.statuses = {1};
    h.graphScript.commands = {"0486400000", "", "", ""};
    // With status 1, the tick takes the first command into event 5, keeps its comment, renders the
    // row again, marks the data changed, stops the poll and resets the graph program.
    s.GraphTick();
    EXPECT_FALSE(r->tmrGraph()->isActive());
    EXPECT_EQ(s.state.gtypEvents[5].Commands[0], "0486400000");
    EXPECT_EQ(s.state.gtypEvents[5].Comment, "kept");
    EXPECT_EQ(r->cellText(5, 2), "連続定速動作");  // the row was rendered again
    EXPECT_TRUE(s.state.gblnIsDataChanged);
    EXPECT_EQ(h.graphScript.calls.back(), "#1 ResetGraph");

    // Minimising abandons an open exchange.
    r->button("cmdGraph")->click();
    // MinimiseAll stops the poll, and RestoreAll does not start it again, so the exchange stays
    // abandoned.
    s.MinimiseAll();
    EXPECT_FALSE(r->tmrGraph()->isActive());
    s.RestoreAll();
    EXPECT_FALSE(r->tmrGraph()->isActive());
    s.state.gblnIsDataChanged = false;
}

TEST(MainWindow, AModeChangeToDirectOrNormalAbandonsAnOpenExchange) {
    ShellHarness h;
    Shell& s = h.start();
    frmRegist* r = s.regist();
    r->grid()->setCurrentCell(2, 0);  // event 3
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        s.main()->optMode(0)->click();
        r->button("cmdGraph")->click();
        ASSERT_TRUE(r->tmrGraph()->isActive());
        // The calls are cleared so that the mode change is shown to cause exactly one ResetGraph.
        h.graphScript.calls.clear();
        s.main()->optMode(mode)->click();
        EXPECT_FALSE(r->tmrGraph()->isActive()) << "the 50 ms poll stops";
        EXPECT_EQ(h.graphScript.calls, (std::vector<std::string>{"#1 ResetGraph"}));
        // A result that turns up later is not taken: nothing polls any more.
        h.graphScript.statuses = {1};
        h.graphScript.commands = {"0486400000", "", "", ""};
        // Going back to SET does not restart the poll, so the result scripted afterwards never
        // reaches event 3.
        s.main()->optMode(0)->click();
        EXPECT_FALSE(r->tmrGraph()->isActive()) << "back in SET mode the exchange stays closed";
        EXPECT_EQ(s.state.gtypEvents[3].Commands[0], "");
    }
    s.state.gblnIsDataChanged = false;
}

TEST(MainWindow, WindowsBuiltElsewhereAreLoadedAndDrivenThroughTheirContracts) {
    ShellHarness h;
    std::vector<std::string> log;
    int editorsMade = 0;
    StandInConsole* console = nullptr;
    // Only the editor and console factories are replaced. The windows left unregistered keep their
    // menu item and button disabled.
    h.registerWindows = [&](WindowRegistry& r) {
        r.frmEvents.setFactory([&](WindowContext&) {
            ++editorsMade;
            return new StandInEditor(log);
        });
        r.frmDirect.setFactory([&](WindowContext&) { return console = new StandInConsole(log); });
    };
    Shell& s = h.make();
    ASSERT_TRUE(s.Start({}));
    QWidget* direct = s.window("frmDirect");
    ASSERT_EQ(direct, console);
    EXPECT_FALSE(direct->isVisible());
    EXPECT_FALSE(console->tmrReceive.isActive());
    // Windows this build lacks keep their items disabled.
    EXPECT_FALSE(s.main()->menuItem("mnuFileErrorLog")->isEnabled());
    EXPECT_FALSE(s.regist()->button("cmdORVO")->isEnabled());

    // The editor opens on the selected event; a double click also chooses command 1.
    s.regist()->grid()->setCurrentCell(8, 0);
    ASSERT_TRUE(s.regist()->button("cmdEdit")->isEnabled());
    s.regist()->button("cmdEdit")->click();
    QWidget* editor = s.window("frmEvents");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(s.state.gintEventNo, 9);
    EXPECT_EQ(log, (std::vector<std::string>{"ReadEvent 9", "ShowToolWindow", "FocusOk"}));
    EXPECT_EQ(editorsMade, 1);

    // DIRECT shows the console, points the builder at it and starts its poll.
    log.clear();
    // DIRECT shows the console, calls ShowBuilder and then FocusCommand, and starts the receive
    // timer. Returning to SET hides the console and stops the timer.
    s.main()->optMode(1)->click();
    EXPECT_TRUE(direct->isVisible());
    EXPECT_TRUE(console->tmrReceive.isActive());
    EXPECT_EQ(log, (std::vector<std::string>{"console ShowBuilder", "console FocusCommand"}));
    s.main()->optMode(0)->click();
    EXPECT_FALSE(direct->isVisible());
    EXPECT_FALSE(console->tmrReceive.isActive());
}

TEST(MainWindow, AnEditorClosedWithItsCloseBoxIsBuiltAfresh) {
    ShellHarness h;
    std::vector<std::string> log;
    int editorsMade = 0;
    h.registerWindows = [&](WindowRegistry& r) {
        r.frmEvents.setFactory([&](WindowContext&) {
            ++editorsMade;
            return new StandInEditor(log);
        });
    };
    Shell& s = h.make();
    ASSERT_TRUE(s.Start({}));
    EXPECT_EQ(editorsMade, 1);  // loaded hidden at start-up
    // Deleting the editor empties its slot, so the next edit builds a new one through the factory;
    // row 3 opens event 4.
    delete s.window("frmEvents");
    EXPECT_EQ(s.window("frmEvents"), nullptr);
    s.regist()->grid()->setCurrentCell(3, 0);
    s.regist()->button("cmdEdit")->click();
    ASSERT_NE(s.window("frmEvents"), nullptr);
    EXPECT_TRUE(s.window("frmEvents")->isVisible());
    EXPECT_EQ(editorsMade, 2);
    EXPECT_EQ(log.front(), "ReadEvent 4");
}

TEST(MainWindow, CompareReadsTheDeviceIntoTheGridAndNamesTheDifference) {
    ShellHarness h;
    SimDevice sim;
    sim.attach(h.port);
    Shell& s = h.start();
    frmRegist* r = s.regist();
    s.state.gtypEvents[2].Commands[0] = "0486400000";
    s.state.gtypEvents[2].Comment = "file";
    std::vector<FileDialogRequest> asked;
    const QString path = h.dir.filePath("cmp.OVX");
    r->fileDialog = [&](const FileDialogRequest& req) {
        asked.push_back(req);
        return path;
    };
    // The save fills asked[0], so the compare's open request is asked[1].
    r->cmdFileSaveClick();
    r->ReadEvent(2);
    ASSERT_EQ(r->cellText(2, 5), "file");
    h.op.messages.clear();
    h.op.answers = {Answer::Yes};
    // With Yes answered, the compare replaces the table with the device's events and renders the
    // grid again. The first message it shows has No as its default button.
    s.main()->menuItem("mnuFileCompare")->trigger();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].save);
    EXPECT_EQ(asked[1].title, "比較するイベントファイル");
    EXPECT_EQ(asked[1].filters.first(), "ORVO-7000イベント設定ファイル(*.OVX *.ovx)");
    // The table now holds the device's (empty) events, and the grid shows them.
    EXPECT_TRUE(s.state.gtypEvents[2].isEmpty());
    EXPECT_EQ(r->cellText(2, 5), "");
    ASSERT_GE(h.op.messages.size(), 2u);
    EXPECT_EQ(h.op.messages[0].defaultButton, Answer::No);
}

TEST(Shutdown, UnsavedDataIsOfferedAndCancelKeepsTheProgram) {
    ShellHarness h;
    Shell& s = h.start();
    s.state.gblnIsDataChanged = true;
    // Cancel refuses the close and keeps the window and the mapped block. A later No accepts the
    // close without saving.
    h.op.answers = {Answer::Cancel};
    EXPECT_FALSE(s.main()->close());
    EXPECT_TRUE(s.main()->isVisible());
    EXPECT_EQ(h.op.messages.back().text,
              "イベント情報はファイルに保存されていません。ファイルに保存しますか？");
    EXPECT_EQ(h.op.messages.back().buttons, Buttons::YesNoCancel);
    EXPECT_TRUE(s.block.IsMapped());

    h.op.answers = {Answer::No};
    EXPECT_TRUE(s.main()->close());
    // Shutdown closes the port, stops the probe, unloads the event list, drops the graph object
    // and unmaps the block.
    EXPECT_TRUE(s.shutDown());
    EXPECT_FALSE(h.port.isOpen());
    EXPECT_FALSE(s.main()->tmrComm()->isActive());
    EXPECT_EQ(s.regist(), nullptr);  // unloaded
    EXPECT_FALSE(s.graph.HasObject());
    EXPECT_FALSE(s.block.IsMapped());
}

TEST(Dialogs, PortSettingsOkAndItsFailure) {
    ShellHarness h;
    Shell& s = h.start();
    frmCOMM* c = s.comm();
    EXPECT_EQ(c->windowTitle(), "通信設定");
    h.port.port = 7;
    c->SetNowPort(h.port.portNumber());
    EXPECT_EQ(c->cboComm()->currentText(), "COM1");
    // Combo index 2 becomes port 3. OK reopens the port and restarts the probe.
    c->cboComm()->setCurrentIndex(2);
    c->findChild<QPushButton*>("cmdOK")->click();
    EXPECT_EQ(h.port.portNumber(), 3);
    EXPECT_TRUE(h.port.isOpen());
    EXPECT_TRUE(s.main()->tmrComm()->isActive());
    EXPECT_TRUE(h.op.messages.empty());

    c->show();
    // When the open fails because the port is in use, the dialog stays open and the probe stays
    // stopped.
    h.port.openStatus = {OpenError::InUse, 0, "locked"};
    c->cboComm()->setCurrentIndex(1);
    c->findChild<QPushButton*>("cmdOK")->click();
    ASSERT_EQ(h.op.messages.size(), 1u);
    EXPECT_EQ(h.op.messages[0].text, "通信ポートがほかのプログラムによって使用されています。");
    EXPECT_EQ(h.op.messages[0].caption, "ORVO-7000 COMポート設定");
    EXPECT_TRUE(c->isVisible());  // stays open
    EXPECT_FALSE(s.main()->tmrComm()->isActive());
    c->hide();
}

TEST(Dialogs, PortSettingsShowThePathAndBindADetectedDevice) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // A temporary configuration directory makes a binding write to its lintor/ports file, and
    // unsetting LINTOR_COM3 leaves COM3 on its default path.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qunsetenv("LINTOR_COM3");
    ShellHarness h;
    Shell& s = h.start();
    frmCOMM* c = s.comm();
    c->SetNowPort(3);
    auto* path = c->findChild<QLabel*>("lblCommPath");
    auto* devices = c->findChild<QComboBox*>("cboDevice");
    auto* bind = c->findChild<QPushButton*>("cmdBind");
    ASSERT_TRUE(path && devices && bind);
    // COM3 maps to /dev/ttyUSB2 and COM1 to /dev/ttyUSB0, so the default path for COMn uses n − 1.
    EXPECT_TRUE(path->text().startsWith("COM3 → /dev/ttyUSB2")) << path->text().toStdString();
    c->cboComm()->setCurrentIndex(0);
    EXPECT_TRUE(path->text().startsWith("COM1 → /dev/ttyUSB0")) << path->text().toStdString();

    const QString device = devices->currentData().toString();
    // Which branch runs depends on the serial devices found on the computer running the test.
    if (device.isEmpty()) {
        EXPECT_FALSE(bind->isEnabled());  // nothing to bind on this computer
    } else {
        bind->click();
        QFile file(config.path() + "/lintor/ports");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A binding writes one "COMn=path" line and updates the shown path.
        EXPECT_EQ(QString::fromUtf8(file.readAll()), "COM1=" + device + "\n");
        EXPECT_TRUE(path->text().startsWith("COM1 → " + device)) << path->text().toStdString();
    }
    EXPECT_TRUE(h.op.messages.empty());
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(Dialogs, VersionDialogWithoutADevice) {
    ShellHarness h;
    Shell& s = h.start();
    // With the device gone, the firmware version and sum labels fall back to "Unknown".
    h.device.connected = false;
    s.about()->SetVersion(SetVersion(s.link));
    auto text = [&](const char* name) { return s.about()->findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(s.about()->windowTitle(), "ORVO-7000 Lintor Infomation");
    EXPECT_EQ(text("lblTitle"), "ORVO-7000 Lintor");
    EXPECT_EQ(text("lblVersion"), "Version3.03[A]");
    EXPECT_EQ(text("lblFirmware"), "ORVO-7000 Firmware Information");
    EXPECT_EQ(text("lblFirmVersion"), "Version Unknown");
    EXPECT_EQ(text("lblFirmSUM"), "SUM Unknown");
}

TEST(Dialogs, ProgressBoxCountsToSixtyTwo) {
    frmProgress p;
    GuiOperator op;
    op.setProgressWindow(&p);
    EXPECT_EQ(op.ProgressMaximum(), 62);
    EXPECT_EQ(p.windowTitle(), "処理中．．．");
    EXPECT_TRUE(p.windowFlags() & Qt::FramelessWindowHint);
    op.ProgressSetValue(0);
    op.ProgressShow();
    EXPECT_TRUE(p.isVisible());
    // 62 × 680 / 1500 = 28.1 shows 28, and 62 × 20 / 1500 = 0.83 shows 1, so the value is rounded
    // to the nearest step rather than cut off.
    op.ProgressSetValue(62.0f * 680 / 1500);  // 28.1
    EXPECT_EQ(p.findChild<QProgressBar*>("prgProgress")->value(), 28);
    op.ProgressSetValue(62.0f * 20 / 1500);  // 0.83
    EXPECT_EQ(p.findChild<QProgressBar*>("prgProgress")->value(), 1);
    op.ProgressHide();
    EXPECT_FALSE(p.isVisible());
}

// The operation's thread runs no event loop: each new step is painted at
// once, and only the bar is painted again, not the title.
TEST(Dialogs, ProgressStepsPaintTheBarAtOnce) {
    // Counts paint events for each watched object and lets every event through.
    struct PaintCounter : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints[o];
            return false;
        }
    } counter;
    frmProgress p;
    GuiOperator op;
    op.setProgressWindow(&p);
    auto* bar = p.findChild<QProgressBar*>("prgProgress");
    auto* title = p.findChild<QLabel*>("lblTitle");
    op.ProgressSetValue(0);
    op.ProgressShow();
    for (QObject* o :
         {static_cast<QObject*>(&p), static_cast<QObject*>(bar), static_cast<QObject*>(title)}) {
        o->installEventFilter(&counter);
    }
    // Each step from 1 to 62 must paint the bar before returning, since no event loop runs between
    // the calls.
    for (int step = 1; step <= 62; ++step) {
        const int before = counter.paints[bar];
        op.ProgressSetValue(static_cast<float>(step));
        EXPECT_GT(counter.paints[bar], before) << step;  // no events were processed
    }
    const int painted = counter.paints[bar];
    // 62.2 rounds to the step already shown, 62, so nothing is painted.
    op.ProgressSetValue(62.2f);  // the same step: nothing to paint
    EXPECT_EQ(counter.paints[bar], painted);
    EXPECT_EQ(counter.paints[title], 0);
    op.ProgressHide();
}

TEST(Dialogs, MessageBoxesAreJapaneseWithTheProgramTitle) {
    Message q = Info("「イベント07」を削除します。よろしいですか？");
    q.buttons = Buttons::YesNo;
    q.defaultButton = Answer::No;
    q.icon = Icon::Warning;
    auto box = GuiOperator::BuildBox(q);
    EXPECT_EQ(box->windowTitle(), "ORVO-7000 Lintor");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_TRUE(box->button(QMessageBox::Yes)->text().startsWith("はい"))
        << box->button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box->button(QMessageBox::No)->text().startsWith("いいえ"));

    Message m = Info("ORVO-7000の初期化失敗\r\nNo Response");
    m.caption = "ORVO-7000 COMポート設定";
    box = GuiOperator::BuildBox(m);
    // The \r\n in the message becomes \n in the box, and the caption overrides the program title.
    EXPECT_EQ(box->text(), "ORVO-7000の初期化失敗\nNo Response");
    EXPECT_EQ(box->windowTitle(), "ORVO-7000 COMポート設定");
    EXPECT_EQ(box->buttons().size(), 1);
    // A short text still leaves room for the whole title.
    Message shortText = Info("OK");
    box = GuiOperator::BuildBox(shortText);
    box->show();
    // The box must be wider than its title's text advance plus 100 pixels.
    EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100);
    box->hide();
    // A line that fits the screen is not wrapped.
    Message oneLine =
        Info("プリンタがインストールされていません。PDFファイルに保存します。よろしいですか？");
    oneLine.buttons = Buttons::YesNo;
    // Both with no icon and with the question icon, the label stays under two line heights, so the
    // text is on one line.
    for (Icon icon : {Icon::None, Icon::Question}) {
        oneLine.icon = icon;
        box = GuiOperator::BuildBox(oneLine);
        box->show();
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing())
            << static_cast<int>(icon);
        box->hide();
    }

    Message c = Info("x");
    c.buttons = Buttons::YesNoCancel;
    box = GuiOperator::BuildBox(c);
    EXPECT_TRUE(box->button(QMessageBox::Cancel)->text().startsWith("キャンセル"));
    // NoButton, as when the box is closed without a button, maps to Cancel for a Yes/No/Cancel
    // box.
    EXPECT_EQ(GuiOperator::ToAnswer(QMessageBox::NoButton, Buttons::YesNoCancel), Answer::Cancel);
}

TEST(Dialogs, TwipsFollowTheScreenResolution) {
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // 1440 twips make one inch, so they convert to the screen's logical dots per inch, and 0 twips
    // convert to 0 pixels.
    EXPECT_EQ(TwipsToPixels(1440), qRound(dpi));
    EXPECT_EQ(TwipsToPixels(0), 0);
}

}  // namespace
}  // namespace lintor::test
