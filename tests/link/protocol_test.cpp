// The command table, the SET preamble and the parsed reply.
#include "link/protocol.h"

#include <gtest/gtest.h>

#include "link/link.h"
#include "support/fake_transport.h"

namespace lintor {
namespace {

using test::FakeTransport;
using Calls = std::vector<FakeTransport::Call>;
using Strings = std::vector<std::string>;

// What goes on the wire for each command of the table, with its wait.
TEST(Protocol, EveryCommandGoesOutWithItsLineAndWait) {
    // A command, its argument text, and the single write with its wait in ms that the fake
    // transport must record.
    struct Case {
        protocol::Command command;
        std::string arguments;
        FakeTransport::Call sent;
    };
    // A line is the command word, then a space and the arguments when there are any, then CR LF.
    // kTypedCommand sends the arguments alone and kControllerReset sends a fixed code.
    // kSetBeforeView shares SET's text but waits 80 ms instead of 40, and REGIST keeps the double
    // space in its arguments as given.
    const Case cases[] = {
        {protocol::kEmptyLine, "", {"\r\n", 20}},
        {protocol::kMode, "", {"MODE\r\n", 40}},
        {protocol::kSet, "", {"SET\r\n", 40}},
        {protocol::kSetBeforeView, "", {"SET\r\n", 80}},
        {protocol::kDirect, "", {"DIRECT\r\n", 40}},
        {protocol::kNormal, "", {"NORMAL\r\n", 40}},
        {protocol::kVer, "", {"VER\r\n", 40}},
        {protocol::kSum, "", {"SUM\r\n", 480}},
        {protocol::kRegist, "0A 01 08 00  0486400000", {"REGIST 0A 01 08 00  0486400000\r\n", 100}},
        {protocol::kDelete, "3E", {"DELETE 3E\r\n", 100}},
        {protocol::kRun, "0A", {"RUN 0A\r\n", 40}},
        {protocol::kView, "01", {"VIEW 01\r\n", 80}},
        {protocol::kConfig, "07", {"CONFIG 07\r\n", 80}},
        {protocol::kConfig, "07 0064", {"CONFIG 07 0064\r\n", 80}},
        {protocol::kLog, "", {"LOG\r\n", 240}},
        {protocol::kGetLastError, "", {"GETLASTERROR\r\n", 40}},
        {protocol::kInit, "", {"INIT\r\n", 3000}},
        {protocol::kTombel, "", {"TOMBEL\r\n", 160}},
        {protocol::kReset, "", {"RESET\r\n", 500}},
        {protocol::kControllerReset, "", {"0301FF\r\n", 100}},
        {protocol::kTypedCommand, "0486400000", {"0486400000\r\n", 40}},
        {protocol::kTypedCommand, "", {"\r\n", 40}},
    };
    // A fresh transport and link for each case, so calls holds only what that one transaction
    // recorded.
    for (const Case& c : cases) {
        FakeTransport port;
        Link link(port);
        link.transact(c.command, c.arguments);
        EXPECT_EQ(port.calls, Calls{c.sent}) << c.sent.text;
    }
}

TEST(Protocol, ModeCommandsByWord) {
    for (const char* word : {"SET", "DIRECT", "NORMAL"}) {
        // Matches the exact word only and returns a pointer into the command table, or nullptr.
        const protocol::Command* c = protocol::modeCommand(word);
        ASSERT_NE(c, nullptr) << word;
        EXPECT_EQ(protocol::commandLine(*c), std::string(word) + "\r\n");
        EXPECT_EQ(c->waitMs, 40) << word;
    }
    // Only the device's own words: nothing is guessed from another text.
    for (const char* other : {"", "set", "SET ", "MODE", "VER"}) {
        EXPECT_EQ(protocol::modeCommand(other), nullptr) << other;
    }
}

// EnterSetMode sends the empty line and then SET, whatever comes back; its second argument picks
// which SET entry is used.
TEST(Protocol, EnterSetModeSendsTheEmptyLineThenSetWhateverTheReplies) {
    FakeTransport port;
    Link link(port);
    // Every write is answered with an error, and both lines must still go out.
    port.responder = [](const std::string&) { return std::string("X\r\nERROR 09\r\n> "); };
    EnterSetMode(link);
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"SET\r\n", 40}}));

    FakeTransport before;
    Link reading(before);
    EnterSetMode(reading, protocol::kSetBeforeView);
    EXPECT_EQ(before.calls, (Calls{{"\r\n", 20}, {"SET\r\n", 80}}));
}

TEST(Reply, ParsedOnceIntoEchoStatusCodeAndData) {
    using S = Reply::Status;
    const std::string noResponse = "Error:0 ORVO-7000からの応答がありません";
    const std::string unknown = "不明なエラーです";
    // The expected parse of one raw reply: status, numeric code, whether the code was two readable
    // hex digits, echo line, data lines, and the error text.
    struct Case {
        std::string raw;
        S status;
        int code;
        bool readable;
        std::string echo;
        Strings data;
        std::string text;
    };
    const Case cases[] = {
        {"", S::None, 0, false, "", {}, noResponse},
        {"> ", S::None, 0, false, "> ", {}, noResponse},
        {"VER\r\nOK\r\nORVO-7000_3.03[A]\r\n> ",
         S::Ok,
         0,
         false,
         "VER",
         {"ORVO-7000_3.03[A]", "> "},
         ""},
        // No data at all, and one empty data line; letter case is ignored.
        {"RUN 01\r\nok", S::Ok, 0, false, "RUN 01", {}, ""},
        {"RUN 01\r\nOk\r\n", S::Ok, 0, false, "RUN 01", {""}, ""},
        {"REGIST 01\r\nERROR 0B\r\n> ",
         S::Error,
         11,
         true,
         "REGIST 01",
         {"> "},
         "Error:11 指定のイベント番号が不正です"},
        {"\r\nE2f",
         S::Error,
         47,
         true,
         "",
         {},
         "Error:47 絶対位置制御を行う前に原点復帰動作を行う必要があります"},
        // Codes without a text of their own.
        {"\r\nERROR 18\r\n", S::Error, 24, true, "", {""}, "Error:24 " + unknown},
        {"\r\nERROR 00\r\n", S::Error, 0, true, "", {""}, "Error:0 " + unknown},
        // Not two hexadecimal digits: the leading digits count, the text is
        // the unknown one even where the value has a text (10).
        {"\r\nNG A?\r\n", S::Error, 10, false, "", {""}, "Error:10 " + unknown},
        {"\r\nERROR ZZ", S::Error, 0, false, "", {}, "Error:0 " + unknown},
        {"\r\n7\r\n", S::Error, 0, false, "", {""}, "Error:0 " + unknown},
        {"\r\n\r\n", S::Error, 0, false, "", {""}, "Error:0 " + unknown},
    };
    // Each raw reply is parsed once, and every accessor is checked against the same case so that
    // they cannot disagree.
    for (const Case& c : cases) {
        const Reply r = ParseReply(c.raw);
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(r.raw, c.raw);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.ok(), c.status == S::Ok);
        EXPECT_EQ(r.answered(), c.status != S::None);
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_EQ(r.codeReadable, c.readable);
        EXPECT_EQ(r.echo, c.echo);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(errorText(r), c.text);
        // The same judgement as the lines-based one, and the same lines back.
        EXPECT_EQ(CheckResponse(SplitReply(c.raw)), c.text);
        EXPECT_EQ(r.lines(), SplitReply(c.raw));
        EXPECT_EQ(r.dataLine(0) != nullptr, !c.data.empty());
    }
}

// Line 0 is never judged: a reply whose echo names another command still
// counts by its status line.
TEST(Reply, EchoMismatchIsNotJudged) {
    // Only the status line is judged: an echo naming DELETE still gives an Ok reply to RUN.
    FakeTransport port;
    Link link(port);
    port.responder = [](const std::string&) { return std::string("DELETE 05\r\nOK\r\n> "); };
    const Reply ok = link.transact(protocol::kRun, "0A");
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.echo, "DELETE 05");

    // Here OK sits in the echo position and the status line is ERROR 0C, so the reply is an error
    // with code 12.
    port.responder = [](const std::string&) { return std::string("OK\r\nERROR 0C\r\n> "); };
    const Reply refused = link.transact(protocol::kRun, "0A");
    EXPECT_EQ(refused.status, Reply::Status::Error);
    EXPECT_EQ(refused.errorCode, 12);
}

}  // namespace
}  // namespace lintor
