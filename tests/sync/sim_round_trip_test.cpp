// Registering to the simulated device and reading back: the tool's command
// texts and reply parsers against the device's own engine, in-process.
#include <gtest/gtest.h>

#include "support/fake_operator.h"
#include "support/sim_device.h"
#include "sync/acquisition.h"
#include "sync/compare.h"
#include "sync/config_sync.h"
#include "sync/registration.h"

namespace lintor {
namespace {

// Wires a SimDevice to the FakeTransport so that Link talks to the device's own engine. It also
// fills a table with one event of each kind used below, with event 12 as the auto-run event.
class SimRoundTrip : public ::testing::Test {
protected:
    test::SimDevice sim;
    test::FakeTransport port;
    Link link{port};
    test::FakeOperator op;
    AppState state;

    void SetUp() override {
        sim.attach(port);
        DeviceConfig& c = state.gtypConfig;
        c.AutoRun = -1;
        c.AutoRunEvent = 12;
        c.RunByEventNo = 0;
        c.DefaultInit = "0900000FA0032000012C";
        c.MoveUnit = 4296;
        c.LimitEnable = 8;
        c.LimitLogic = 5;
        c.FullStep = -1;
        c.CurrentDown = 0;

        EventTable& t = state.gtypEvents;
        t[1].Commands = {"0900001F4006400007D0", "0486400000", "", ""};
        t[1].Flags = 8;
        t[1].NextEvent = 2;
        t[1].Comment = "最初";
        t[2].Category = 1;
        t[2].Parameter = 300;
        t[2].Commands = {"", "", "0486400000", "028100"};
        t[3].Category = 2;
        t[3].Parameter = 0x2C;
        t[3].Commands[0] = "0486400000";
        t[4].Category = 4;
        t[4].Parameter = 3;
        t[5].Category = 5;
        t[5].Commands[1] = "0486000000";
        t[12].Category = 6;
        t[12].Flags = 2 | 1;
        t[12].Commands[3] = "028100";
    }
};

TEST_F(SimRoundTrip, RegisteredTableReadsBackWithoutDifference) {
    // Clearing the settings flag keeps a reset offer from adding a message to the single
    // completion text.
    state.gblnIsConfigChanged = false;
    onRegistClicked(link, op, state);
    ASSERT_EQ(op.texts(), std::vector<std::string>{"登録完了"});
    // The high field 0FA0 of this DefaultInit replaced the last four characters of the jog move.
    EXPECT_EQ(state.gtypEvents[5].Commands[1], "0486000FA0");  // jog speed corrected

    const AppState registered = state;
    op.messages.clear();
    auto outcome = onAcquireClicked(link, op, state, [] { return true; });
    ASSERT_TRUE(outcome.acquired) << (op.messages.empty() ? "" : op.messages[0].text);
    EXPECT_EQ(state.gtypConfig, registered.gtypConfig);
    // The device keeps only the non-empty commands, in order. Event 2's third and fourth commands
    // therefore come back as its first and second, and event 12's fourth comes back first.
    EXPECT_EQ(state.gtypEvents[2].Commands,
              (std::array<std::string, 4>{"0486400000", "028100", "", ""}));
    EXPECT_EQ(state.gtypEvents[2].Parameter, 300);
    // A return event reads back with the initial setting as its first command.
    EXPECT_EQ(state.gtypEvents[4].Commands[0], "0900000FA0032000012C");
    EXPECT_EQ(state.gtypEvents[12].Commands[0], "028100");
    // The comparison still finds no difference between the table read back and the one registered,
    // even though the commands have moved.
    EXPECT_EQ(compareDeviceWithFile(state.gtypConfig, state.gtypEvents, registered.gtypConfig,
                                    registered.gtypEvents),
              "比較完了。設定の違いは見つかりませんでした。");
}

TEST_F(SimRoundTrip, DeviceRefusalNamesTheEvent) {
    state.gtypEvents[7].Commands[0] = "04864000";  // count says 4 bytes, 3 follow
    op.answers = {Answer::No};
    onRegistClicked(link, op, state);
    ASSERT_EQ(op.texts().size(), 1u);
    EXPECT_EQ(op.texts()[0].rfind("イベント登録中にエラーがありました。EventNo=7\r\nError:", 0), 0u)
        << op.texts()[0];
    // Events before the refused one stay on the device, and the refused event 7 is not stored.
    EXPECT_TRUE(sim.device.event(5).has_value());
    EXPECT_FALSE(sim.device.event(7).has_value());
}

TEST_F(SimRoundTrip, RunReportsTheDeviceAnswer) {
    state.gblnIsConfigChanged = false;
    onRegistClicked(link, op, state);
    op.messages.clear();
    onRunClicked(link, op, 3);
    // Sent as RUN 28; the device refuses it with Error:11, and the message shows the number in
    // decimal.
    onRunClicked(link, op, 40);  // nothing stored there
    ASSERT_EQ(op.texts().size(), 2u);
    EXPECT_EQ(op.texts()[0], "イベント実行正常終了。EventNo=03");
    EXPECT_EQ(
        op.texts()[1],
        "イベント実行でエラーが発生しました。EventNo=40\r\nError:11 指定のイベント番号が不正です");
}

}  // namespace
}  // namespace lintor
