/*
 * Checks how an event record becomes one device line and how the registration and run handlers
 * drive a scripted device. registCommandText and jogStep are tried as plain functions over tables
 * of cases. The fixture tests go through Link to a FakeTransport, whose calls record each written
 * text with its wait in milliseconds. They also go through a FakeOperator, whose messages, values
 * and progress entries record what the operator saw. RegistAllEvents sends a two-line preamble and
 * then one line for each event 1 to 62, while onRegistClicked writes the detailed settings first,
 * then the events, and may offer a reset. Device error codes arrive as two hex digits and are
 * shown in decimal (0B → Error:11).
 */
#include "sync/registration.h"

#include <gtest/gtest.h>

#include <functional>

#include "sync/sync_fixture.h"

namespace lintor {
namespace {

using test::errorReply;
using test::FakeTransport;

// One row of the registCommandText table: the record fields are copied into an EventRecord,
// defaultInit into DeviceConfig::DefaultInit, and expected is the whole line including CR LF.
struct TextCase {
    const char* name;
    int eventNo;
    uint8_t category;
    uint8_t flags;
    uint8_t next;
    // Written in hex with a width chosen by category: four digits for wait (300 → 012C), two for
    // watch and interrupt (300 → 2C, the low byte), and none for issue, sequential or an unknown
    // category.
    int32_t parameter;
    // Empty strings are skipped when joining, so {a, "", b, ""} gives "a b". An empty {} means
    // four empty strings, which turns issue and wait rows into DELETE lines.
    std::array<std::string, 4> commands;
    // Only the return (4) and jog (5) rows read it; when it is empty, the line carries the
    // built-in initial setting 0900001F4006400007D0 instead.
    std::string defaultInit;
    std::string expected;
};

// The rows cover each category 0 to 6 and one outside that range. The event number always goes out
// as two upper-case hex digits (10 → 0A, 62 → 3E), and the jog step goes out in hex with no
// padding (25 → 19, 10 → A, 1 → 1).
TEST(RegistCommandText, BuildsEveryCategoryRow) {
    const std::vector<TextCase> cases = {
        {"issue, first slot: two spaces before the list",
         1,
         0,
         0,
         0,
         0,
         {"0486400000", "", "", ""},
         "",
         "REGIST 01 00 00 00  0486400000\r\n"},
        {"issue, gaps leave no extra spaces",
         3,
         0,
         8,
         2,
         77,
         {"0486400000", "", "0301FF", ""},
         "",
         "REGIST 03 00 08 02  0486400000 0301FF\r\n"},
        {"issue without commands is erased", 10, 0, 3, 4, 0, {}, "", "DELETE 0A\r\n"},
        {"sequential, no parameter field",
         62,
         6,
         1,
         0,
         9,
         {"", "", "", "0301FF"},
         "",
         "REGIST 3E 06 01 00  0301FF\r\n"},
        {"unknown category like issue",
         5,
         9,
         0,
         0,
         9,
         {"0301FF", "", "", ""},
         "",
         "REGIST 05 09 00 00  0301FF\r\n"},
        {"wait: four-digit parameter",
         2,
         1,
         0,
         3,
         300,
         {"0301FF", "", "", ""},
         "",
         "REGIST 02 01 00 03 012C  0301FF\r\n"},
        {"watch: two-digit parameter",
         2,
         2,
         0,
         0,
         300,
         {"0301FF", "", "", ""},
         "",
         "REGIST 02 02 00 00 2C  0301FF\r\n"},
        {"interrupt: two-digit parameter",
         2,
         3,
         0,
         0,
         5,
         {"0301FF", "", "", ""},
         "",
         "REGIST 02 03 00 00 05  0301FF\r\n"},
        {"wait without commands is erased", 4, 1, 0, 0, 300, {}, "", "DELETE 04\r\n"},
        {"return: built-in default replaces Commands(0)",
         7,
         4,
         0,
         1,
         2,
         {"0486400000", "", "", ""},
         "",
         "REGIST 07 04 00 01 02 0900001F4006400007D0\r\n"},
        {"return without commands still registers",
         7,
         4,
         0,
         0,
         0,
         {},
         "0900001F40FA0000C8",
         "REGIST 07 04 00 00 00 0900001F40FA0000C8\r\n"},
        {"jog: built-in step 19",
         8,
         5,
         0,
         0,
         0,
         {"", "0485400000", "", ""},
         "",
         "REGIST 08 05 00 00 19 0900001F4006400007D0 0485400000\r\n"},
        {"jog: empty Commands(1) is still sent",
         8,
         5,
         0,
         0,
         0,
         {},
         "",
         "REGIST 08 05 00 00 19 0900001F4006400007D0 \r\n"},
        {"jog: high not below start gives step 1",
         8,
         5,
         0,
         0,
         0,
         {},
         "0900000640064000",
         "REGIST 08 05 00 00 1 0900000640064000 \r\n"},
        {"jog: step 10 is one digit",
         8,
         5,
         0,
         0,
         0,
         {},
         "0900000B40014000",
         "REGIST 08 05 00 00 A 0900000B40014000 \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record and config for each row, so a jog correction written into Commands by one
        // row cannot carry into the next.
        EventRecord e;
        e.Category = c.category;
        e.Flags = c.flags;
        e.NextEvent = c.next;
        e.Parameter = c.parameter;
        e.Commands = c.commands;
        DeviceConfig config;
        config.DefaultInit = c.defaultInit;
        EXPECT_EQ(registCommandText(c.eventNo, e, config), c.expected);
    }
}

// jogStep takes the difference between the high and start rate fields of the initial setting,
// divides it by 256 and rounds half to even. A result below 1, or an empty text, gives 1. Where
// the fields sit depends on the text's length.
TEST(JogStep, ReadsDivisorsByLengthAndRoundsHalfToEven) {
    struct Case {
        std::string init;
        int step;
    };
    const std::vector<Case> cases = {
        {"0900001F4006400007D0", 25},            // (8000 - 1600) / 256 = 25
        {"0900000A80000007D0", 10},              // 2688 / 256 = 10.5 -> 10
        {"0900000B80000007D0", 12},              // 2944 / 256 = 11.5 -> 12
        {"0900000280000007D0", 2},               // 640 / 256 = 2.5 -> 2
        {"0D01001F400FA0064007D007D0", 16},      // under 30 chars: high at 11-14 (0FA0)
        {"0E01001F400FA00640000007D007D0", 25},  // 30 chars: high at 15-18 (0640)
        {"0900000100FFFF07D0", 1},               // negative -> 1
        {"", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(jogStep(c.init), c.step) << c.init;
}

// registCommandText takes the record by reference. For a jog event whose Commands[1] has the
// constant-speed form 0486…, it writes the initial setting's high-rate field over that command's
// last four characters, so the change stays in the table after the call.
TEST(RegistCommandText, JogSpeedCorrectionStaysInTheEvent) {
    DeviceConfig config;
    EventRecord e;
    e.Category = 5;
    e.Commands[1] = "0486000000";
    // With the built-in setting the high field is 1F40, so 0486000000 becomes 0486001F40, and the
    // line carries the corrected command.
    EXPECT_EQ(registCommandText(1, e, config),
              "REGIST 01 05 00 00 19 0900001F4006400007D0 0486001F40\r\n");
    EXPECT_EQ(e.Commands[1], "0486001F40");

    e.Commands[1] = "0485400000";  // not a constant-speed motion
    registCommandText(1, e, config);
    EXPECT_EQ(e.Commands[1], "0485400000");

    // With this setting the high field is 0A80, which replaces the last four characters, 4000.
    config.DefaultInit = "0900000A80000007D0";
    e.Commands[1] = "04861F4000";
    registCommandText(1, e, config);
    EXPECT_EQ(e.Commands[1], "04861F0A80");  // the first six characters stay
}

// Gives each test the scripted device. answers maps a command line to its reply, silent makes
// every reply empty, and sent() lists the written lines without CR LF.
class RegistrationTest : public test::SyncTest {};

// Only event 1 has a command, so the 62 events give one REGIST line and 61 DELETE lines after the
// two preamble calls: 2 + 62 = 64. The waits are 20 ms for the blank line, 40 for SET and 100 for
// each event.
TEST_F(RegistrationTest, RegistAllEventsSendsPreambleOnceThenEveryEvent) {
    state.gtypEvents[1].Commands[0] = "0486400000";
    state.gblnIsDataChanged = true;
    EXPECT_TRUE(RegistAllEvents(link, op, state).succeeded());

    ASSERT_EQ(port.calls.size(), 64u);
    EXPECT_EQ(port.calls[0], (FakeTransport::Call{"\r\n", 20}));
    EXPECT_EQ(port.calls[1], (FakeTransport::Call{"SET\r\n", 40}));
    EXPECT_EQ(port.calls[2], (FakeTransport::Call{"REGIST 01 00 00 00  0486400000\r\n", 100}));
    EXPECT_EQ(port.calls[3], (FakeTransport::Call{"DELETE 02\r\n", 100}));
    EXPECT_EQ(port.calls[63], (FakeTransport::Call{"DELETE 3E\r\n", 100}));
    EXPECT_TRUE(op.messages.empty());
    // One progress value comes before the first event (0) and one after each event n (value n), 63
    // in all.
    ASSERT_EQ(op.values.size(), 63u);
    EXPECT_EQ(op.values.front(), 0.0f);
    EXPECT_EQ(op.values.back(), 62.0f);
    EXPECT_EQ(op.progress[1], "show");
    EXPECT_EQ(op.progress.back(), "hide");
    EXPECT_TRUE(state.gblnIsDataChanged);  // untouched
}

TEST_F(RegistrationTest, RegistAllEventsStopsAtFirstRefusal) {
    // Event 7 is empty, so its line is DELETE 07, and the refusal code 0B shows as Error:11.
    // Sending stops there: the two preamble calls plus events 1 to 7 make 9 calls. The last value
    // is 6, recorded after event 6, and the progress display is hidden even on failure.
    answers["DELETE 07"] = errorReply("0B");
    EXPECT_FALSE(RegistAllEvents(link, op, state).succeeded());
    EXPECT_EQ(sent().back(), "DELETE 07");
    EXPECT_EQ(port.calls.size(), 2u + 7u);
    ASSERT_EQ(op.texts().size(), 1u);
    EXPECT_EQ(
        op.texts()[0],
        "イベント登録中にエラーがありました。EventNo=7\r\nError:11 指定のイベント番号が不正です");
    EXPECT_EQ(op.values.back(), 6.0f);
    EXPECT_EQ(op.progress.back(), "hide");
}

TEST_F(RegistrationTest, SilentDeviceFailsAtEventOneAndHidesProgress) {
    // An empty reply counts as no answer at all, reported as error 0 against event 1.
    silent = true;
    EXPECT_FALSE(RegistAllEvents(link, op, state).succeeded());
    ASSERT_EQ(op.texts().size(), 1u);
    EXPECT_EQ(
        op.texts()[0],
        "イベント登録中にエラーがありました。EventNo=1\r\nError:0 ORVO-7000からの応答がありません");
    EXPECT_EQ(op.progress.back(), "hide");
}

// RegistEvent checks the text it would send for control characters. If it finds one, it returns a
// message and writes nothing; an empty result means the event was registered.
TEST_F(RegistrationTest, TextWithLineBreakIsRefusedUnsent) {
    state.gtypEvents[3].Commands[0] = "0301FF\r\nINIT";
    EXPECT_EQ(RegistEvent(link, state, 3),
              "Error:0 コマンドに送信できない制御文字が含まれています");
    EXPECT_TRUE(port.calls.empty());

    state.gtypConfig.DefaultInit = "0900001F40\r\nINIT";
    // A return event (category 4) sends the initial setting, so a line break there refuses event 4
    // too, even though its own commands are empty.
    state.gtypEvents[4].Category = 4;
    EXPECT_FALSE(RegistEvent(link, state, 4).empty());
    EXPECT_TRUE(port.calls.empty());
}

// Every line is built and checked before the first byte: a table that
// cannot go whole sends nothing, and the message names the event and field.
TEST_F(RegistrationTest, ATableThatCannotGoWholeSendsNothing) {
    const std::string refused =
        "登録を中止しました。送信できないデータがあるため、何も送信していません。";
    const std::string reason = "\r\nError:0 コマンドに送信できない制御文字が含まれています";
    // spoil breaks one field of a fresh state. where is the expected place text: it names the
    // event in decimal and the command by its 1-based number in full-width digits, or it names the
    // detailed setting.
    struct Case {
        const char* what;
        std::function<void(AppState&)> spoil;
        std::string where;
    };
    const std::vector<Case> cases = {
        {"event 5, third command",
         [](AppState& s) {
             // A valid command on an earlier event shows that nothing goes out even when the
             // events before the bad one could be sent.
             s.gtypEvents[1].Commands[0] = "0486400000";
             s.gtypEvents[5].Commands[2] =
                 "04\x01"
                 "86400000";
         },
         "EventNo=5 「コマンド３」"},
        {"event 62, first command",
         [](AppState& s) { s.gtypEvents[62].Commands[0] = "0301FF\r\nINIT"; },
         "EventNo=62 「コマンド１」"},
        {"jog event, its move",
         [](AppState& s) {
             s.gtypEvents[7].Category = 5;
             // A jog event sends Commands(1), so a tab there stops the table; the message calls it
             // the second command.
             s.gtypEvents[7].Commands[1] = "0486\t0000";
         },
         "EventNo=7 「コマンド２」"},
        {"the default initial setting, before any event",
         [](AppState& s) {
             s.gtypEvents[2].Commands[3] = "\n";
             // Event 2 also holds a bad command, yet the message names the default initial
             // setting, because it is checked before any event.
             s.gtypConfig.DefaultInit = "0900001F40\x7f";
         },
         "詳細設定 「デフォルト初期設定」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh AppState, so only its one spoiled field can cause the
        // refusal.
        state = AppState{};
        c.spoil(state);
        // Kept to show that the refusal leaves the event table as it was, with no jog correction
        // applied.
        const AppState before = state;
        port.calls.clear();
        op.messages.clear();
        const Outcome outcome = onRegistClicked(link, op, state);
        EXPECT_TRUE(outcome.failed());
        EXPECT_TRUE(port.calls.empty());
        EXPECT_EQ(op.texts(), std::vector<std::string>{refused + c.where + reason});
        // The returned message is the same text the operator was shown.
        EXPECT_EQ(outcome.message, op.texts().front());
        // The check runs before the progress display is touched at all.
        EXPECT_TRUE(op.progress.empty());
        EXPECT_EQ(state.gtypEvents, before.gtypEvents);
    }
    // Comments and graph blocks are never sent: they cannot stop a table.
    state = AppState{};
    // With the settings flag false, no reset offer is made, so success here depends only on the
    // table being sendable.
    state.gblnIsConfigChanged = false;
    // This would fail the send check if it were a command.
    state.gtypEvents[4].Comment = "line\r\nbreak";
    EXPECT_FALSE(FindUnsendableField(state.gtypConfig, state.gtypEvents));
    EXPECT_TRUE(onRegistClicked(link, op, state).succeeded());
}

// Event numbers go out as two hex digits (10 → RUN 0A) but are shown in decimal, padded to two
// digits (7 → 07). The RUN line waits 40 ms, and the refusal 2F shows as Error:47.
TEST_F(RegistrationTest, RunShowsTwoDigitDecimalEventNumber) {
    onRunClicked(link, op, 10);
    EXPECT_EQ(sent(), (std::vector<std::string>{"", "SET", "RUN 0A"}));
    EXPECT_EQ(port.calls[2].waitMs, 40);
    EXPECT_EQ(op.texts(), std::vector<std::string>{"イベント実行正常終了。EventNo=10"});

    op.messages.clear();
    answers["RUN 07"] = errorReply("2F");
    EXPECT_TRUE(onRunClicked(link, op, 7).failed());
    EXPECT_EQ(op.texts(),
              std::vector<std::string>{"イベント実行でエラーが発生しました。EventNo=07\r\nError:47 "
                                       "絶対位置制御を行う前に原点復帰動作を行う必要があります"});
}

// The settings go out first, with sent()[2] as the first CONFIG write, ten lines in all, then the
// 64 lines of RegistAllEvents. With no settings change, the only message is the completion text.
TEST_F(RegistrationTest, RegistButtonWithoutConfigChangeSaysDone) {
    state.gblnIsConfigChanged = false;
    const Outcome outcome = onRegistClicked(link, op, state);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.message, "登録完了");
    EXPECT_EQ(sent()[2], "CONFIG 00 00");
    EXPECT_EQ(sent().size(), 10u + 64u);
    EXPECT_EQ(op.texts(), std::vector<std::string>{"登録完了"});
}

// A refused settings line ends the handler: no event is sent, the message names the setting and
// shows code 05 as Error:5, and the settings flag stays set.
TEST_F(RegistrationTest, RegistButtonStopsWhenSettingsAreRefused) {
    answers["CONFIG 03 00"] = errorReply("05");
    const Outcome outcome = onRegistClicked(link, op, state);
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.message, "リミット論理設定失敗。\r\nError:5 パラメータに異常があります");
    EXPECT_EQ(sent().back(), "CONFIG 03 00");
    ASSERT_EQ(op.texts().size(), 1u);
    EXPECT_EQ(op.texts()[0], "リミット論理設定失敗。\r\nError:5 パラメータに異常があります");
    EXPECT_TRUE(state.gblnIsConfigChanged);
}

// With the settings changed, a success ends in a Yes/No reset offer. Yes sends a reset sequence
// after the registration lines and clears the flag.
TEST_F(RegistrationTest, RegistButtonResetOfferYesResetsAndClearsFlag) {
    state.gblnIsConfigChanged = true;
    op.answers = {Answer::Yes};
    onRegistClicked(link, op, state);
    ASSERT_GE(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].text,
              "登録完了。設定を有効にするためにはORVO-"
              "7000の本体のリセットが必要です。リセットしますか？");
    EXPECT_EQ(op.messages[0].buttons, Buttons::YesNo);
    // The reset sequence follows the registration.
    auto lines = sent();
    // Index 74 is the first line after the ten settings lines and the 64 event lines.
    EXPECT_NE(std::find(lines.begin() + 74, lines.end(), "RESET"), lines.end());
    EXPECT_FALSE(state.gblnIsConfigChanged);
}

// No sends nothing more, leaves the flag set and tells the operator to reset the unit; the handler
// still reports success.
TEST_F(RegistrationTest, RegistButtonResetOfferNoKeepsFlag) {
    state.gblnIsConfigChanged = true;
    op.answers = {Answer::No};
    EXPECT_TRUE(onRegistClicked(link, op, state).succeeded());  // the reset is up to the operator
    EXPECT_EQ(sent().size(), 74u);                              // nothing after the last event
    EXPECT_EQ(op.texts().back(),
              "設定を有効にするためにORVO-7000の本体のリセットを行ってください。");
    EXPECT_TRUE(state.gblnIsConfigChanged);
}

// Event 48 (DELETE 30) is refused, so the one message is that error, and no reset offer follows
// even with the settings changed.
TEST_F(RegistrationTest, FailedEventsMakeNoResetOffer) {
    state.gblnIsConfigChanged = true;
    answers["DELETE 30"] = errorReply("0B");
    const Outcome outcome = onRegistClicked(link, op, state);
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.message, op.texts().front());
    EXPECT_EQ(op.messages.size(), 1u);
    EXPECT_TRUE(state.gblnIsConfigChanged);
}

}  // namespace
}  // namespace lintor
