/*
 * Checks Link's command transaction and reply helpers against FakeTransport and FakeTimers, which
 * log port events, (text, wait) calls and timer switches in order. SendCommand stops the probe
 * timer, opens the port if it is closed, drains pending input, writes, waits and reads.
 * SetCommState then sets the port and the timers according to the current mode. SplitReply,
 * CheckResponse and ErrorCodeToStr are checked as pure functions: the reply is cut into lines, and
 * the status line is turned into an error text.
 */
#include "link/link.h"

#include <gtest/gtest.h>

#include "support/fake_timers.h"
#include "support/fake_transport.h"

namespace lintor {
namespace {

using test::FakeTimers;
using test::FakeTransport;
using Strings = std::vector<std::string>;

TEST(SendCommand, OpensDropsEarlierInputWritesWaitsAndReads) {
    FakeTransport port;
    FakeTimers timers;
    Link link(port, &timers);
    // Stale input is queued so the first read can drain it; the returned reply holds only the
    // responder's answer.
    port.inject("late tail of an earlier reply");
    port.responder = [](const std::string&) { return std::string("\r\nOK\r\n> "); };

    EXPECT_EQ(link.SendCommand("VER\r\n", 40), "\r\nOK\r\n> ");
    EXPECT_EQ(port.events, (Strings{"open", "read", "write:VER\r\n", "wait:40", "read"}));
    EXPECT_EQ(port.calls, (std::vector<FakeTransport::Call>{{"VER\r\n", 40}}));
    // The probe is stopped before anything else; with no mode nothing re-arms it.
    EXPECT_EQ(timers.events, (Strings{"probe:off"}));
    EXPECT_TRUE(port.isOpen());
}

TEST(SendCommand, NeverFailsWithoutADevice) {
    FakeTransport port;
    // The open status carries an error kind, a numeric code and a text.
    port.openStatus = {OpenError::NoSuchPort, 8002, "missing"};
    Link link(port);
    link.setMode(Mode::Set);
    EXPECT_EQ(link.SendCommand("\r\n", 20), "");
    // Every step still ran, the wait in full; SetCommState tried to open again.
    EXPECT_EQ(port.events, (Strings{"open", "read", "write:\r\n", "wait:20", "read", "open"}));

    FakeTransport silent;
    // A port whose writes fail still records the call, and the reply comes back empty.
    silent.failWrites = true;
    Link other(silent);
    EXPECT_EQ(other.SendCommand("LOG\r\n", 240), "");
    EXPECT_EQ(silent.calls, (std::vector<FakeTransport::Call>{{"LOG\r\n", 240}}));
}

TEST(SendCommand, AlreadyOpenPortIsNotReopened) {
    FakeTransport port;
    port.opened = true;
    Link link(port);
    link.SendCommand("MODE\r\n", 40);
    EXPECT_EQ(port.events, (Strings{"read", "write:MODE\r\n", "wait:40", "read"}));
}

// After the transaction, SET keeps the port open with the probe on, and DIRECT keeps it open with
// receiving on and the probe off. NORMAL closes the port and leaves both timers off.
TEST(SendCommand, PortAndTimersFollowTheModeAfterwards) {
    struct Case {
        Mode mode;
        bool open;
        bool probe;
        bool receive;
        Strings portEvents;
    };
    const Case cases[] = {
        {Mode::Set, true, true, false, {"open", "read", "write:\r\n", "wait:20", "read"}},
        {Mode::Direct, true, false, true, {"open", "read", "write:\r\n", "wait:20", "read"}},
        // NORMAL holds the port only for the transaction.
        {Mode::Normal,
         false,
         false,
         false,
         {"open", "read", "write:\r\n", "wait:20", "read", "close"}},
    };
    for (const Case& c : cases) {
        FakeTransport port;
        FakeTimers timers;
        // The receive timer starts opposite to its expected end state, so the check proves
        // SetCommState switched it rather than left it alone.
        timers.receive = !c.receive;
        Link link(port, &timers);
        link.setMode(c.mode);
        link.SendCommand("\r\n", 20);
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(port.isOpen(), c.open);
        EXPECT_EQ(timers.probe, c.probe);
        EXPECT_EQ(timers.receive, c.receive);
        EXPECT_EQ(port.events, c.portEvents);
        // Whatever the mode, the first timer event is the probe being stopped.
        EXPECT_EQ(timers.events.front(), "probe:off");
    }
}

// With no mode set, SetCommState touches neither the port nor the timers, whether the port is
// closed or open.
TEST(SetCommState, NoModeLeavesPortAndTimersAlone) {
    FakeTransport port;
    FakeTimers timers;
    Link link(port, &timers);
    link.SetCommState();
    EXPECT_TRUE(port.events.empty());
    EXPECT_TRUE(timers.events.empty());

    port.opened = true;
    link.SetCommState();
    EXPECT_TRUE(port.events.empty());
}

// A null timers pointer is allowed. DIRECT keeps an open port; NORMAL closes it once, and a second
// call does nothing because the port is already closed.
TEST(SetCommState, WorksWithoutTimersAndKeepsAnOpenPort) {
    FakeTransport port;
    port.opened = true;
    Link link(port);
    link.setMode(Mode::Direct);
    link.SetCommState();
    EXPECT_TRUE(port.events.empty());
    link.setMode(Mode::Normal);
    link.SetCommState();
    EXPECT_EQ(port.events, (Strings{"close"}));
    link.SetCommState();
    EXPECT_EQ(port.events, (Strings{"close"}));
}

// A final CR LF leaves a trailing empty piece, and an empty input gives one empty line rather than
// none.
TEST(SplitReply, CutsAtEveryCrLf) {
    EXPECT_EQ(SplitReply(""), (Strings{""}));
    EXPECT_EQ(SplitReply("> "), (Strings{"> "}));
    EXPECT_EQ(SplitReply("\r\n\r\n> "), (Strings{"", "", "> "}));
    EXPECT_EQ(SplitReply("MODE\r\nOK\r\nNOW SET\r\n"), (Strings{"MODE", "OK", "NOW SET", ""}));
    // A lone CR or LF is not a line break.
    EXPECT_EQ(SplitReply("a\rb\nc\r\nd"), (Strings{"a\rb\nc", "d"}));
}

TEST(CheckResponse, JudgesTheStatusLine) {
    const std::string noResponse = "Error:0 ORVO-7000からの応答がありません";
    const std::string unknown = "不明なエラーです";
    struct Case {
        std::string reply;
        std::string expected;
    };
    // An empty or prompt-only reply means no response; otherwise the second line is the status,
    // and OK in any case means success. In these cases the code comes from the status line's last
    // two characters, read as hex up to the first non-hex character: "ERROR 0B" gives 11, "E5x"
    // gives 5, and "Ex5" or "NG" give 0. It is printed in decimal with its text, or with the
    // unknown text.
    const Case cases[] = {
        {"", noResponse},
        {"> ", noResponse},
        {"VER\r\nOK\r\n", ""},
        {"VER\r\nok\r\n", ""},
        {"VER\r\nOk", ""},
        {"X\r\nERROR 0B\r\n", "Error:11 指定のイベント番号が不正です"},
        {"X\r\nERROR 10\r\n", "Error:16 指定されたイベント番号が不正です"},
        {"X\r\nNG2F\r\n", "Error:47 絶対位置制御を行う前に原点復帰動作を行う必要があります"},
        {"X\r\nNG2f\r\n", "Error:47 絶対位置制御を行う前に原点復帰動作を行う必要があります"},
        {"X\r\nE01", "Error:1 コマンド解析・文節が多すぎます"},
        {"X\r\nE17", "Error:23 Directモードのコマンドのヘッダが0x03ではありません"},
        {"X\r\nE20", "Error:32 動作指示コマンドのサイズが異常です"},
        {"X\r\nE00", "Error:0 " + unknown},
        {"X\r\nE18", "Error:24 " + unknown},
        {"X\r\nE1F", "Error:31 " + unknown},
        {"X\r\nE30", "Error:48 " + unknown},
        {"X\r\nEFF", "Error:255 " + unknown},
        {"X\r\nNG\r\n", "Error:0 " + unknown},  // two letters that are not hex digits
        {"X\r\nA\r\n", "Error:0 " + unknown},   // one character: padded with a space
        {"X\r\n\r\n> ", "Error:0 " + unknown},  // the idle reply is no status
        {"X\r\nE5x", "Error:5 " + unknown},     // only the leading hex digit counts
        {"X\r\nEx5", "Error:0 " + unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckResponse(SplitReply(c.reply)), c.expected) << c.reply;
    }
}

// Codes 1–23 and 32–47 each have their own non-empty text, 39 in all. Every other code in 0–255,
// as well as -1 and 256, gives the unknown text.
TEST(ErrorCodeToStr, EveryKnownCodeHasItsOwnText) {
    const std::string unknown = "不明なエラーです";
    Strings texts;
    for (int code = 0; code <= 255; ++code) {
        bool known = (code >= 1 && code <= 23) || (code >= 32 && code <= 47);
        std::string text = ErrorCodeToStr(code);
        if (known) {
            EXPECT_NE(text, unknown) << code;
            EXPECT_FALSE(text.empty()) << code;
            texts.push_back(text);
        } else {
            EXPECT_EQ(text, unknown) << code;
        }
    }
    ASSERT_EQ(texts.size(), 39u);
    std::sort(texts.begin(), texts.end());
    // Once the texts are sorted, finding no equal neighbours proves that all 39 are distinct.
    EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
    EXPECT_EQ(ErrorCodeToStr(6), "１６進数の文字列ではありません");
    EXPECT_EQ(ErrorCodeToStr(22), "ORVO-7000ではサポートされないコマンドです");
    EXPECT_EQ(ErrorCodeToStr(42), "復帰のコマンド１は初期設定命令でなくてはなりません");
    EXPECT_EQ(ErrorCodeToStr(-1), unknown);
    EXPECT_EQ(ErrorCodeToStr(256), unknown);
}

}  // namespace
}  // namespace lintor
