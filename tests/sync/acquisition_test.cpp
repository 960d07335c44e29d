/*
 * Checks how the event table is read from the device. parseViewReply turns the lines of one VIEW
 * reply into an EventRecord, and WriteEmptyEvent resets one slot. AcquireAllEvents sends VIEW for
 * every event number while updating progress. onAcquireClicked puts the unsaved-data question and
 * the settings read in front of the event read. The SyncTest base gives each test the link, port,
 * operator, state and an answers map keyed by the sent text, so a test scripts only the replies it
 * needs and then checks the written texts, the waits, the table and the messages.
 */
#include "sync/acquisition.h"

#include <gtest/gtest.h>

#include "sync/sync_fixture.h"

namespace lintor {
namespace {

using test::errorReply;
using test::FakeTransport;
using test::okReply;

// Each case gives an echo line, a status line, the record line and up to four command lines; the
// status must read OK in either case ("ok" passes, "OKAY" fails), and fewer than three lines fail.
TEST(ParseViewReply, ReadsRecordAndCommandLines) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool ok;
        uint8_t category, flags, next;
        int32_t parameter;
        std::array<std::string, 4> commands;
    };
    const std::string p = "EVENT01 : 00/04 : ";  // 18 characters, not interpreted
    // The record line holds category, flags, next event and parameter in hex separated by " : "
    // and needs at least 19 characters. So "01 : 0a : 3E : FFFF" gives 1, 10, 62 and 65535, while
    // the 18-character line fails. Each command becomes a byte count plus its digits: "86400000"
    // becomes "0486400000". Odd digit counts halve with ties to even: seven digits give "04", five
    // give "02", one gives "00".
    const std::vector<Case> cases = {
        {"record with one command",
         {"VIEW 01", "OK", "00 : 02 : 05 : 0000", p + "86400000", "> "},
         true,
         0,
         2,
         5,
         0,
         {"0486400000", "", "", ""}},
        {"unsigned parameter, four commands, lower case",
         {"", "ok", "01 : 0a : 3E : FFFF", p + "00001F4006400007D0", p + "01FF", p + "86400000",
          p + "85000100"},
         true,
         1,
         10,
         62,
         65535,
         {"0900001F4006400007D0", "0201FF", "0486400000", "0485000100"}},
        {"prefix only gives an empty command",
         {"", "OK", "05 : 00 : 00 : 0019", p, p + "86"},
         true,
         5,
         0,
         0,
         25,
         {"", "0186", "", ""}},
        {"odd lengths round half to even",
         {"", "OK", "00 : 00 : 00 : 0000", p + "1234567", p + "12345", p + "1"},
         true,
         0,
         0,
         0,
         0,
         {"041234567", "0212345", "001", ""}},
        {"no command lines", {"", "OK", "02 : 00 : 00 : 0003"}, true, 2, 0, 0, 3, {}},
        {"record too short, colons elsewhere", {"", "OK", "1 : 2 : 3 : 4"}, false, 0, 0, 0, 0, {}},
        {"18 characters", {"", "OK", "00 : 02 : 05 : 000"}, false, 0, 0, 0, 0, {}},
        {"colon missing", {"", "OK", "00 ; 02 : 05 : 0000"}, false, 0, 0, 0, 0, {}},
        {"non-hex field", {"", "OK", "0G : 02 : 05 : 0000", p + "01FF"}, false, 0, 0, 0, 0, {}},
        {"non-hex parameter", {"", "OK", "00 : 02 : 05 : 00 1"}, false, 0, 0, 0, 0, {}},
        {"status not OK", {"", "OKAY", "00 : 02 : 05 : 0000"}, false, 0, 0, 0, 0, {}},
        {"two lines", {"", "OK"}, false, 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from emptyEvent means a failing case passes only if every checked field is
        // still at its empty value.
        EventRecord e = emptyEvent();
        EXPECT_EQ(parseViewReply(c.lines, e), c.ok);
        EXPECT_EQ(e.Category, c.category);
        EXPECT_EQ(e.Flags, c.flags);
        EXPECT_EQ(e.NextEvent, c.next);
        EXPECT_EQ(e.Parameter, c.parameter);
        EXPECT_EQ(e.Commands, c.commands);
        EXPECT_EQ(e.Graph, GraphParams::Defaults());
    }
}

class AcquisitionTest : public test::SyncTest {
protected:
    // Marks every event of the table so that emptying shows.
    void fillTable() {
        for (int n = 1; n <= MaxEventNo; ++n) {
            auto& e = state.gtypEvents[n];
            e.Category = 1;
            e.Commands[0] = "0301FF";
            e.Comment = "コメント";
        }
    }
};

TEST_F(AcquisitionTest, WriteEmptyEventUsesGraphDefaults) {
    fillTable();
    state.gtypEvents[9].Graph.IntParams[25] = 1;
    WriteEmptyEvent(state, 9);
    const auto& e = state.gtypEvents[9];
    EXPECT_TRUE(e.isEmpty());
    EXPECT_EQ(e.Comment, "");
    EXPECT_EQ(e.Category, 0);
    EXPECT_EQ(e.Graph.IntParams, (std::array<int32_t, 28>{}));
    EXPECT_EQ(e.Graph.RealParams, (std::array<double, 4>{1.0, 1.0, 32.0, 64.0}));
}

TEST_F(AcquisitionTest, ReadsEveryEventWithViewAndEightyMs) {
    fillTable();
    answers["VIEW 0A"] = okReply({"00 : 02 : 05 : 0000", "EVENT10 : 00/04 : 86400000"});
    answers["VIEW 3E"] = okReply({"bad"});
    EXPECT_TRUE(AcquireAllEvents(link, op, state).succeeded());

    // The 64 writes are a bare line end followed by a 20 ms wait, SET followed by 80 ms, then VIEW
    // 01 to VIEW 3E, one per event number 1 to 62, each followed by 80 ms.
    ASSERT_EQ(port.calls.size(), 64u);
    EXPECT_EQ(port.calls[0], (FakeTransport::Call{"\r\n", 20}));
    EXPECT_EQ(port.calls[1], (FakeTransport::Call{"SET\r\n", 80}));
    EXPECT_EQ(port.calls[2], (FakeTransport::Call{"VIEW 01\r\n", 80}));
    EXPECT_EQ(port.calls[63], (FakeTransport::Call{"VIEW 3E\r\n", 80}));

    EXPECT_EQ(state.gtypEvents[10].Flags, 2);
    EXPECT_EQ(state.gtypEvents[10].Commands[0], "0486400000");
    EXPECT_EQ(state.gtypEvents[10].Graph, GraphParams::Defaults());
    // Events whose reply holds no usable record are emptied instead of keeping fillTable's marks,
    // and the whole read still succeeds with no message.
    EXPECT_EQ(state.gtypEvents[1], emptyEvent());   // answered without a record
    EXPECT_EQ(state.gtypEvents[62], emptyEvent());  // malformed record
    EXPECT_TRUE(state.gblnIsDataChanged);
    EXPECT_TRUE(op.messages.empty());
    EXPECT_EQ(op.values.size(), 63u);
    EXPECT_EQ(op.progress.back(), "hide");
}

TEST_F(AcquisitionTest, FailureLeavesLaterEventsEmpty) {
    answers["VIEW 01"] = okReply({"01 : 00 : 00 : 0064", "EVENT01 : 00/04 : 01FF"});
    // VIEW 1E asks for event 30; its error reply ends the read there, so nothing after it is sent.
    answers["VIEW 1E"] = errorReply("0D");
    fillTable();
    EXPECT_FALSE(AcquireAllEvents(link, op, state).succeeded());
    EXPECT_EQ(sent().back(), "VIEW 1E");
    EXPECT_EQ(state.gtypEvents[1].Parameter, 100);
    for (int n = 30; n <= MaxEventNo; ++n) EXPECT_EQ(state.gtypEvents[n], emptyEvent()) << n;
    // The reply code 0D appears as Error:13 after the event number in decimal.
    EXPECT_EQ(op.texts(), std::vector<std::string>{
                              "イベント読み込み中にエラーがありました。EventNo=30\r\nError:13 "
                              "EEPROMからデータを読み込めません"});
    EXPECT_EQ(op.progress.back(), "hide");
    EXPECT_TRUE(state.gblnIsDataChanged);
}

TEST_F(AcquisitionTest, AcquireButtonOnSuccessStartsANewTable) {
    state.fileName = "/data/line1.OVX";
    state.gblnIsConfigChanged = true;
    // The reply 10C8 to CONFIG 07 becomes MoveUnit 4296.
    answers["CONFIG 07"] = okReply({"READ : 07[10C8]"});
    auto outcome = onAcquireClicked(link, op, state, [] { return true; });
    EXPECT_TRUE(outcome.acquired);
    EXPECT_EQ(outcome.caption, "登録イベント一覧  (新規)");
    EXPECT_EQ(state.fileName, "");
    EXPECT_FALSE(state.gblnIsConfigChanged);
    EXPECT_EQ(state.gtypConfig.MoveUnit, 4296);
    EXPECT_EQ(sent()[2], "CONFIG 00");
    EXPECT_EQ(sent().size(), 10u + 64u);
}

TEST_F(AcquisitionTest, AcquireButtonStopsOnCancelOrFailedSettings) {
    // Unsaved table and Cancel: nothing is sent.
    state.gblnIsDataChanged = true;
    op.answers = {Answer::Cancel};
    // With unsaved data, Cancel at the save question stops before any text is written.
    EXPECT_FALSE(onAcquireClicked(link, op, state, [] { return true; }).acquired);
    EXPECT_TRUE(port.calls.empty());

    // Settings fail: no event is read and the flag keeps its value.
    state.gblnIsDataChanged = false;
    state.gblnIsConfigChanged = true;
    // A failing CONFIG 02 does not stop the settings read, which still ends with CONFIG 07; no
    // VIEW follows, and the settings flag keeps its value.
    answers["CONFIG 02"] = errorReply("09");
    auto outcome = onAcquireClicked(link, op, state, [] { return true; });
    EXPECT_FALSE(outcome.acquired);
    EXPECT_EQ(sent().back(), "CONFIG 07");
    EXPECT_TRUE(state.gblnIsConfigChanged);
}

TEST_F(AcquisitionTest, AcquireButtonWithFailedEventsKeepsCaptionAndFile) {
    state.fileName = "/data/line1.OVX";
    state.gblnIsConfigChanged = true;
    // An empty reply to VIEW 05 counts as no answer from the device and is reported as Error:0.
    answers["VIEW 05"] = "";
    auto outcome = onAcquireClicked(link, op, state, [] { return true; });
    EXPECT_FALSE(outcome.acquired);
    EXPECT_EQ(outcome.caption, "");
    EXPECT_EQ(state.fileName, "/data/line1.OVX");
    EXPECT_FALSE(state.gblnIsConfigChanged);  // cleared once the settings were read
    EXPECT_EQ(op.texts().back(),
              "イベント読み込み中にエラーがありました。EventNo=5\r\nError:0 "
              "ORVO-7000からの応答がありません");
}

}  // namespace
}  // namespace lintor
