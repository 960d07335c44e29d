/*
 * Checks mode switching, the connection probe and COM port selection. changeDeviceMode queries
 * MODE first and sends a mode word only when the device is in another mode. It turns bad, missing
 * or refused replies into operator messages and a status text. probeConnection, applyPortSetting
 * and applyCommandLine are checked through the port and timer event logs. nowPortIndex,
 * portFromCommandLine and startupPortFailure are checked as pure mappings from numbers, argument
 * strings and open errors.
 */
#include "link/modes.h"

#include <gtest/gtest.h>

#include "support/device_double.h"
#include "support/fake_operator.h"
#include "support/fake_timers.h"
#include "support/fake_transport.h"

namespace lintor {
namespace {

using test::DeviceDouble;
using test::FakeOperator;
using test::FakeTimers;
using test::FakeTransport;
using Calls = std::vector<FakeTransport::Call>;
using Strings = std::vector<std::string>;

struct Modes : ::testing::Test {
    FakeTransport port;
    FakeTimers timers;
    DeviceDouble device;
    Link link{port, &timers};
    FakeOperator op;
    void SetUp() override { device.attach(port); }
};

TEST_F(Modes, ModeChangeCases) {
    const std::string noReply = "ORVO-7000からの返信がないか、異常です。";
    const std::string badReply = "ORVO-7000からの返信が異常です。";
    struct Case {
        std::string deviceMode;
        std::string modeLine;   // "" = the device's usual line
        std::string modeReply;  // "" = the device's usual reply
        Mode chosen;
        Strings sentAfterQuery;
        Strings messages;
        std::string status;
    };
    // If the device is already in the chosen mode, nothing more is sent. A bare mode word is a bad
    // reply, and a reply with no mode line counts as no reply. An error status before the mode
    // line gives the mode-query failure message plus the error as status.
    const Case cases[] = {
        {"DIRECT", "", "", Mode::Direct, {}, {}, ""},
        {"SET", "", "", Mode::Direct, {"DIRECT\r\n"}, {}, ""},
        {"NORMAL", "NOW normal", "", Mode::Set, {"SET\r\n"}, {}, ""},
        {"SET", "SET", "", Mode::Set, {}, {badReply}, ""},
        {"SET", "SET", "", Mode::Normal, {}, {badReply}, ""},
        {"SET", "", "MODE\r\nOK", Mode::Set, {}, {noReply}, ""},
        {"SET",
         "",
         "MODE\r\nERROR 09\r\nMODE:SET\r\n> ",
         Mode::Set,
         {},
         {"ORVO-7000のモード取得に失敗しました。"},
         "Error:9 現在のモードでは指定の処理を受け付けられません"},
    };
    for (const Case& c : cases) {
        // Each case builds its own port, double and link, without timers, so the fixture's logs
        // stay out of it.
        FakeTransport port;
        DeviceDouble device;
        device.attach(port);
        device.mode = c.deviceMode;
        device.modeLine = c.modeLine;
        if (!c.modeReply.empty()) device.replies["MODE\r\n"] = c.modeReply;
        Link link(port);
        FakeOperator op;
        SCOPED_TRACE(c.deviceMode + " -> " + modeWord(c.chosen) + " " + c.modeLine);

        EXPECT_EQ(changeDeviceMode(link, op, c.chosen).status, c.status);
        Strings expected{"\r\n", "MODE\r\n"};
        expected.insert(expected.end(), c.sentAfterQuery.begin(), c.sentAfterQuery.end());
        EXPECT_EQ(port.texts(), expected);
        EXPECT_EQ(op.texts(), c.messages);
        for (const auto& m : op.messages) EXPECT_EQ(m.caption, "");
    }
}

// One shared list, filled by both the responder and a recording operator, shows the order of
// events. With no device, the rearrange callback gets the no-response status before the operator
// sees the message.
TEST_F(Modes, NoDeviceRearrangesBeforeTheMessage) {
    device.connected = false;
    Strings order;
    port.responder = [&](const std::string& text) {
        order.push_back("send " + text);
        return device.answer(text);
    };
    struct Recording : FakeOperator {
        Strings* order;
        Answer Show(const Message& m) override {
            order->push_back("message " + m.text);
            return FakeOperator::Show(m);
        }
    } recording;
    recording.order = &order;
    const ModeChange change =
        changeDeviceMode(link, recording, Mode::Set,
                         [&](const std::string& s) { order.push_back("rearrange " + s); });
    const std::string& status = change.status;
    EXPECT_TRUE(change.outcome.failed());
    EXPECT_EQ(change.outcome.message, "ORVO-7000からの返信がないか、異常です。");
    const std::string noResponse = "Error:0 ORVO-7000からの応答がありません";
    EXPECT_EQ(status, noResponse);
    EXPECT_EQ(order, (Strings{"send \r\n", "send MODE\r\n", "rearrange " + noResponse,
                              "message ORVO-7000からの返信がないか、異常です。"}));
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"MODE\r\n", 40}}));
}

// A refused mode word shows the mode's name with its failure text and the device's error text. An
// empty reply gives the no-response text instead.
TEST_F(Modes, RefusedModeWordShowsTheModesFailureText) {
    device.mode = "SET";
    device.replies["NORMAL\r\n"] = "NORMAL\r\nERROR 08\r\n> ";
    changeDeviceMode(link, op, Mode::Normal);
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"MODE\r\n", 40}, {"NORMAL\r\n", 40}}));
    EXPECT_EQ(op.texts(), (Strings{"NORMALモードに設定できませんでした。\r\n"
                                   "Error:8 VELT-840にコマンド発行中はモードの変更ができません"}));

    op.messages.clear();
    device.replies["DIRECT\r\n"] = "";
    changeDeviceMode(link, op, Mode::Direct);
    EXPECT_EQ(op.texts(), (Strings{"DIRECTモードに設定できませんでした。\r\n"
                                   "Error:0 ORVO-7000からの応答がありません"}));
}

// In SET mode the probe sends two empty lines; the probe timer is switched off first and back on
// last.
TEST_F(Modes, ProbeWantsTheIdleReplyToTheSecondEmptyLine) {
    link.setMode(Mode::Set);
    ProbeResult connected = probeConnection(link);
    EXPECT_TRUE(connected.connected);
    EXPECT_EQ(connected.status, "");
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"\r\n", 20}}));
    EXPECT_EQ(timers.events.front(), "probe:off");
    EXPECT_EQ(timers.events.back(), "probe:on");

    int n = 0;
    // Only the second reply counts.
    port.responder = [&](const std::string&) {
        // Odd calls get junk and even calls the idle reply, so the junk first reply does not stop
        // the connection from being found.
        return ++n % 2 ? std::string("junk") : "\r\n\r\n> ";
    };
    EXPECT_TRUE(probeConnection(link).connected);

    // The second reply must be exactly CR LF CR LF "> ". An empty reply, a missing space, an extra
    // CR LF or trailing text all count as lost.
    for (std::string second : {"", "\r\n\r\n>", "\r\n\r\n> \r\n", "\r\n\r\n> x"}) {
        port.responder = [&](const std::string&) { return second; };
        ProbeResult lost = probeConnection(link);
        EXPECT_FALSE(lost.connected) << second;
        EXPECT_EQ(lost.status, "ORVO-7000未接続 COMポート設定と配線が正しいか確認してください。");
    }
    // Losing the connection still leaves the probe timer running.
    EXPECT_TRUE(timers.probe);
}

// An open port is closed and reopened on port 3, and no message is returned. The timers are
// stopped first, then set for SET mode. In NORMAL the port opens only to be closed again.
TEST_F(Modes, PortSettingReopensOnTheNewNumber) {
    port.opened = true;
    link.setMode(Mode::Set);
    EXPECT_FALSE(applyPortSetting(link, 3).has_value());
    EXPECT_EQ(port.port, 3);
    EXPECT_EQ(port.events, (Strings{"close", "open"}));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(timers.events, (Strings{"probe:off", "receive:off", "probe:on", "receive:off"}));

    FakeTransport normalPort;
    Link normal(normalPort);
    normal.setMode(Mode::Normal);
    EXPECT_FALSE(applyPortSetting(normal, 2).has_value());
    EXPECT_EQ(normalPort.events, (Strings{"open", "close"}));
}

// Each open failure gives its own text under the COM port caption and leaves both timers off and
// the port closed. The new port number is kept anyway.
TEST_F(Modes, PortSettingFailuresKeepTheTimersOff) {
    struct Case {
        OpenStatus status;
        std::string text;
    };
    const Case cases[] = {
        {{OpenError::InUse, 8005, "locked"},
         "通信ポートがほかのプログラムによって使用されています。"},
        {{OpenError::NoSuchPort, 8002, "missing"}, "存在しない通信ポートを指定しています。"},
        {{OpenError::Other, 13, "permission"}, "不明なエラーが発生しました。Error:13"},
    };
    for (const Case& c : cases) {
        FakeTransport port;
        FakeTimers timers;
        timers.probe = timers.receive = true;
        port.opened = true;
        port.openStatus = c.status;
        Link link(port, &timers);
        link.setMode(Mode::Direct);
        auto message = applyPortSetting(link, 4);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->text, c.text);
        EXPECT_EQ(message->caption, "ORVO-7000 COMポート設定");
        EXPECT_EQ(message->buttons, Buttons::Ok);
        EXPECT_FALSE(timers.probe);
        EXPECT_FALSE(timers.receive);
        EXPECT_EQ(port.port, 4);
        EXPECT_FALSE(port.isOpen());
    }
}

TEST(PortChoice, NowPortIndex) {
    // Ports 1 to 4 map to indexes 0 to 3; every other number falls back to index 0.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {4, 3}, {5, 0}, {9, 0}, {0, 0}, {-1, 0}};
    for (auto [port, index] : cases) EXPECT_EQ(nowPortIndex(port), index) << port;
}

// Numbers below 10 that round up to it choose COM10.
TEST(PortChoice, CommandLine) {
    // The string must start with /C or -C, in either case; spaces may follow the switch and the
    // number, but no other text. The number is rounded half to even, 2.5 to 2 and 3.5 to 4, and
    // exponent forms are accepted. Results of 0, negatives, 10 itself and non-numbers give no
    // port.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"/C4", 4},   {"-c 3", 3},   {"/c2", 2},    {"-C 9 ", 9},   {"/C2.5", 2},  {"/C3.5", 4},
        {"/C1e0", 1}, {"/C0", {}},   {"/C10", {}},  {"/Cx", {}},    {"/C", {}},    {"/C ", {}},
        {" /C4", {}}, {"/D4", {}},   {"/C-1", {}},  {"C4", {}},     {"/C0.4", {}}, {"/C4 5", {}},
        {"", {}},     {"/C9.5", 10}, {"/C9.6", 10}, {"/C9.99", 10},
    };
    for (auto [args, port] : cases) EXPECT_EQ(portFromCommandLine(args), port) << args;
}

// An invalid switch returns false and leaves the port untouched at number 1. A valid one closes
// the open port and stores the new number without reopening it.
TEST(PortChoice, CommandLineClosesThePortFirst) {
    FakeTransport port;
    port.opened = true;
    Link link(port);
    EXPECT_FALSE(applyCommandLine(link, "/C0"));
    EXPECT_TRUE(port.events.empty());
    EXPECT_EQ(port.port, 1);
    EXPECT_TRUE(applyCommandLine(link, "/C4"));
    EXPECT_EQ(port.events, (Strings{"close"}));
    EXPECT_EQ(port.port, 4);
}

// Only in-use and missing-port errors produce a startup message; other errors and a default status
// produce none.
TEST(PortChoice, StartupOpenFailures) {
    auto inUse = startupPortFailure({OpenError::InUse, 8005, ""});
    ASSERT_TRUE(inUse);
    EXPECT_EQ(inUse->text, "通信ポートがほかのプログラムによって使用されています。");
    EXPECT_EQ(inUse->caption, "ORVO-7000 COMポート設定");
    auto missing = startupPortFailure({OpenError::NoSuchPort, 8002, ""});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->text, "存在しない通信ポートを指定しています。");
    EXPECT_EQ(missing->caption, "ORVO-7000 COMポート設定");
    EXPECT_FALSE(startupPortFailure({OpenError::Other, 5, ""}));
    EXPECT_FALSE(startupPortFailure({}));
}

}  // namespace
}  // namespace lintor
