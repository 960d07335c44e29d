/*
 * Checks the reset, factory initialisation and last-error operations over a Link on a
 * FakeTransport with a DeviceDouble attached. OrderedOperator writes messages into the same
 * progress log as the dialog's value, show and hide events. That lets tests check that a result
 * message appears while the bar is at its maximum and before it hides. Each operation is checked
 * for the exact commands and waits it sends, the question it asks first, the Outcome it returns
 * and the messages it shows.
 */
#include "link/maintenance.h"

#include <gtest/gtest.h>

#include "support/device_double.h"
#include "support/fake_operator.h"
#include "support/fake_transport.h"

namespace lintor {
namespace {

using test::DeviceDouble;
using test::FakeOperator;
using test::FakeTransport;
using Calls = std::vector<FakeTransport::Call>;
using Strings = std::vector<std::string>;

// Puts messages into the progress log too, so that their order shows.
struct OrderedOperator : FakeOperator {
    // The maximum reported to the operations, which scale their progress values to it.
    int maximum = 62;
    int ProgressMaximum() const override { return maximum; }
    Answer Show(const Message& m) override {
        progress.push_back("message");
        return FakeOperator::Show(m);
    }
};

// The eight reset steps in fixed order: empty line, TOMBEL and RESET, a switch to DIRECT, 0301FF,
// TOMBEL and RESET again, and a closing empty line.
const Calls kResetCalls{{"\r\n", 20},       {"TOMBEL\r\n", 160}, {"RESET\r\n", 500},
                        {"DIRECT\r\n", 40}, {"0301FF\r\n", 100}, {"TOMBEL\r\n", 160},
                        {"RESET\r\n", 500}, {"\r\n", 20}};

struct Maintenance : ::testing::Test {
    FakeTransport port;
    DeviceDouble device;
    Link link{port};
    OrderedOperator op;
    void SetUp() override { device.attach(port); }
};

// Progress goes to 0 and shows, then takes one value after each of the eight steps up to the
// maximum 62. The success message comes before hide.
TEST_F(Maintenance, ResetRunsTheSequenceWithProgressAndReportsWhileAtMaximum) {
    EXPECT_TRUE(ResetDevice(link, op));
    EXPECT_EQ(port.calls, kResetCalls);
    EXPECT_EQ(op.progress,
              (Strings{"value:0", "show", "value:1", "value:7", "value:28", "value:30", "value:34",
                       "value:41", "value:61", "value:62", "message", "hide"}));
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].text, "ORVO-7000をリセットしました。");
    EXPECT_EQ(op.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(op.messages[0].icon, Icon::None);
}

// With maximum 100 the same steps land on different numbers, so the values scale with the dialog's
// maximum rather than being fixed.
TEST_F(Maintenance, ProgressValuesFollowTheDialogsMaximum) {
    op.maximum = 100;
    ResetDevice(link, op);
    EXPECT_EQ(op.values, (std::vector<float>{0, 1, 12, 45, 48, 55, 65, 99, 100}));
}

TEST_F(Maintenance, ResetFailsUnlessTheLastReplyIsExactlyIdle) {
    const std::string failText =
        "ORVO-7000のリセット失敗！　設定を有効にするためにORVO-"
        "7000の本体のリセットを手動で行ってください。";
    // Without a device, the reset reports failure only after all eight steps have run.
    device.connected = false;
    EXPECT_FALSE(ResetDevice(link, op));
    EXPECT_EQ(port.calls, kResetCalls);  // all eight steps still run

    device.connected = true;
    int emptyLines = 0;
    // Only the second empty line, the last step, gets an idle reply with an extra CR LF. That
    // alone fails the reset, so the idle text must match exactly.
    port.responder = [&](const std::string& text) {
        return text == "\r\n" && ++emptyLines == 2 ? std::string("\r\n\r\n> \r\n")
                                                   : device.answer(text);
    };
    EXPECT_FALSE(ResetDevice(link, op));

    ASSERT_EQ(op.messages.size(), 2u);
    for (const auto& m : op.messages) {
        EXPECT_EQ(m.text, failText);
        EXPECT_EQ(m.icon, Icon::Error);
    }
    // The dialog is hidden after a failure too.
    EXPECT_EQ(op.progress.back(), "hide");
}

// Answering No cancels before anything is sent, and the question is the only entry in the progress
// log.
TEST_F(Maintenance, MenuResetAsksFirstWithNoAsDefault) {
    op.answers = {Answer::No};
    EXPECT_TRUE(MenuReset(link, op).cancelled());
    ASSERT_EQ(op.messages.size(), 1u);
    const Message& ask = op.messages[0];
    EXPECT_EQ(ask.text, "リセットを行います。よろしいですか？");
    EXPECT_EQ(ask.buttons, Buttons::YesNo);
    EXPECT_EQ(ask.defaultButton, Answer::No);
    EXPECT_TRUE(port.calls.empty());
    EXPECT_TRUE(op.progress.size() == 1);  // only the question

    device.connected = false;
    op.answers = {Answer::Yes};
    // A confirmed reset with no device shows the reset's own failure text, then a third, shorter
    // message that the Outcome also carries.
    const Outcome failed = MenuReset(link, op);
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.message, "ORVO-7000のリセット失敗");
    EXPECT_EQ(port.calls, kResetCalls);
    ASSERT_EQ(op.messages.size(), 3u);
    EXPECT_EQ(op.messages[2].text, "ORVO-7000のリセット失敗");
    EXPECT_EQ(op.messages[2].icon, Icon::Error);
}

// This destructive operation asks with a warning icon and No as the default; refusing sends
// nothing.
TEST_F(Maintenance, FactoryInitialisationAsksWithWarningAndNoDefault) {
    op.answers = {Answer::No};
    EXPECT_TRUE(FactoryInitialize(link, op).cancelled());
    ASSERT_EQ(op.messages.size(), 1u);
    const Message& ask = op.messages[0];
    EXPECT_EQ(ask.text,
              "この操作を行うとORVO-7000のイベント情報や設定など全ての情報が消去されます。"
              "本当によろしいですか？");
    EXPECT_EQ(ask.buttons, Buttons::YesNo);
    EXPECT_EQ(ask.icon, Icon::Warning);
    EXPECT_EQ(ask.defaultButton, Answer::No);
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(Maintenance, FactoryInitialisationOutcomes) {
    struct Case {
        std::string reply;
        std::string text;
        Icon icon;
    };
    // Success needs an OK status in any case. A failure shows the line after the status when there
    // is one, and otherwise "No Response"; an empty reply also counts as failure.
    const Case cases[] = {
        {"", "ORVO-7000の初期化失敗\r\nNo Response", Icon::Error},
        {"INIT\r\nok\r\n> ", "ORVO-7000の初期化に成功しました。", Icon::None},
        {"INIT\r\nOK", "ORVO-7000の初期化に成功しました。", Icon::None},
        {"INIT\r\nERROR 0D", "ORVO-7000の初期化失敗\r\nNo Response", Icon::Error},
        {"INIT\r\nERROR 0D\r\nEEPROM write 0D\r\n> ", "ORVO-7000の初期化失敗\r\nEEPROM write 0D",
         Icon::Error},
    };
    for (const Case& c : cases) {
        port.calls.clear();
        op.messages.clear();
        op.progress.clear();
        device.replies["INIT\r\n"] = c.reply;
        op.answers = {Answer::Yes};
        const Outcome outcome = FactoryInitialize(link, op);
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(outcome.succeeded(), c.icon == Icon::None);
        EXPECT_EQ(outcome.message, c.text);
        // INIT follows the empty line with the long wait of 3000, and no mode switch comes before
        // it.
        EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"INIT\r\n", 3000}}));
        // The question comes first, then the bar goes from 0 straight to the maximum, and the
        // result is shown before hide.
        EXPECT_EQ(op.progress,
                  (Strings{"message", "value:0", "show", "value:62", "message", "hide"}));
        ASSERT_EQ(op.messages.size(), 2u);
        EXPECT_EQ(op.messages[1].text, c.text);
        EXPECT_EQ(op.messages[1].icon, c.icon);
        EXPECT_EQ(op.messages[1].buttons, Buttons::Ok);
    }
}

TEST_F(Maintenance, LastErrorReadsCharactersFourteenAndFifteen) {
    const std::string failed = "エラー取得失敗\r\n";
    const std::string latest = "最新のORVO-7000のエラー：\r\n";
    struct Case {
        std::string reply;
        std::string text;
    };
    // After an OK status, the code comes from the 14th and 15th characters of the third line, read
    // as hex. The 13 characters "LAST ERROR = " come first, so "2F" gives 47. Text after the code
    // is ignored, 00 means no error, and a code without a text gets the unknown text. A one-digit,
    // non-hex or missing field fails with no number in the message.
    const Case cases[] = {
        {"", failed + "Error:0 ORVO-7000からの応答がありません"},
        {"X\r\nERROR 09\r\n> ", failed + "Error:9 現在のモードでは指定の処理を受け付けられません"},
        {"X\r\nOK\r\nLAST ERROR = 2F\r\n> ",
         latest + "Error:47 絶対位置制御を行う前に原点復帰動作を行う必要があります"},
        {"X\r\nok\r\nLAST ERROR = 0b and more\r\n> ",
         latest + "Error:11 指定のイベント番号が不正です"},
        {"X\r\nOK\r\nLAST ERROR = 1C\r\n> ", latest + "Error:28 不明なエラーです"},
        {"X\r\nOK\r\nLAST ERROR = 00\r\n> ", latest + "エラーなし"},
        {"X\r\nOK\r\nLAST ERROR = 2\r\n> ", failed + "Error:ORVO-7000からの応答がありません"},
        {"X\r\nOK\r\nLAST ERROR = ZZ\r\n> ", failed + "Error:ORVO-7000からの応答がありません"},
        {"X\r\nOK", failed + "Error:ORVO-7000からの応答がありません"},
    };
    for (const Case& c : cases) {
        port.calls.clear();
        op.messages.clear();
        device.replies["GETLASTERROR\r\n"] = c.reply;
        const Outcome outcome = ShowLastError(link, op);
        SCOPED_TRACE(c.reply);
        // Success is exactly when the text starts with the latest-error heading; rfind at position
        // 0 tests that prefix.
        EXPECT_EQ(outcome.succeeded(), c.text.rfind(latest, 0) == 0);
        EXPECT_EQ(outcome.message, c.text);
        EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"GETLASTERROR\r\n", 40}}));
        ASSERT_EQ(op.messages.size(), 1u);
        EXPECT_EQ(op.messages[0].text, c.text);
        // Success and failure are both shown with no icon.
        EXPECT_EQ(op.messages[0].icon, Icon::None);
        EXPECT_EQ(op.messages[0].buttons, Buttons::Ok);
    }
}

}  // namespace
}  // namespace lintor
