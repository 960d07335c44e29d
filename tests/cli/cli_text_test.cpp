// Texts from a file or a device are shown by lintor-cli, never obeyed by the
// terminal: control characters are printed escaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <sstream>

#include "cli/cli_app.h"
#include "cli/cli_operator.h"
#include "files/event_file.h"
#include "support/fake_transport.h"
#include "support/temp_dir.h"

namespace lintor::cli {
namespace {

using test::FakeTransport;
using test::TempDir;

// rc starts at -1, so a result whose code RunCli never set cannot pass for kExitOk.
struct CliOutcome {
    int rc = -1;
    std::string out, err;
};

// Runs the CLI entirely in memory: output and errors go to string streams and stdin is empty.
// Every port choice opens the given fake, so no real serial port is touched.
CliOutcome RunCliWith(FakeTransport& fake, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    std::istringstream in;
    CliIo io{out, err, in, false, false};
    CliOutcome r;
    r.rc = RunCli(args, io, [&](const PortChoice&, std::ostream&) -> Transport* { return &fake; });
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Any byte a terminal acts on: C0 controls but LF, DEL, and C1 controls in UTF-8.
bool ReachesTheTerminalRaw(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// Mixes a window-title sequence ended by BEL, a colour sequence, CR LF, text shaped like a table
// row, DEL, a UTF-8 C1 control and a stray 0xFF byte.
const std::string kHostile =
    "a\x1b]0;title\x07\x1b[31mred\r\n| 62 | fake |\x7f\xc2\x9b"
    "2J\xff";

TEST(CliText, ControlCharactersAreWrittenEscaped) {
    struct Case {
        std::string in, visible, printable, reply;
    } cases[] = {
        {"plain テスト \\ text", "plain テスト \\ text", "plain テスト \\ text",
         "plain テスト \\ text"},
        {"a\r\nb", "a\\r\\nb", "a\nb", "a\r\nb"},
        {"a\rb\nc", "a\\rb\\nc", "a\nb\nc", "a\\rb\\nc"},
        {"\x1b[31m\x07\t", "\\x1B[31m\\x07\\t", "\\x1B[31m\\x07\\t", "\\x1B[31m\\x07\\t"},
        {std::string("\0z", 2), "\\x00z", "\\x00z", "\\x00z"},
        {"\x7f\xc2\x9b\xc2\xa0", "\\x7F\\u009B\xc2\xa0", "\\x7F\\u009B\xc2\xa0",
         "\\x7F\\u009B\xc2\xa0"},
        {"\xff\xe3\x81", "\\xFF\\xE3\\x81", "\\xFF\\xE3\\x81", "\\xFF\\xE3\\x81"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleText(c.in), c.visible) << c.in;
        EXPECT_EQ(PrintableText(c.in), c.printable) << c.in;
        EXPECT_EQ(ReplyText(c.in), c.reply) << c.in;
    }
}

TEST(CliText, ShowPrintsTheTextsOfAFileEscaped) {
    const TempDir dir;
    EventTable events;
    events[1].Comment = kHostile;
    // An escape sequence inside a command must come out escaped, just as one in a comment does.
    events[2].Commands[0] = "0900001F40\x1b[2J";
    const std::string file = dir.file("hostile.OVX");
    ASSERT_TRUE(WriteEventFile(file, events, DeviceConfig::StartValues()).ok);
    FakeTransport fake;
    const CliOutcome r = RunCliWith(fake, {"show", file});
    EXPECT_EQ(r.rc, kExitOk);
    EXPECT_FALSE(ReachesTheTerminalRaw(r.out)) << r.out;
    EXPECT_NE(r.out.find("a\\x1B]0;title\\x07\\x1B[31mred\\r\\n| 62 | fake |"), std::string::npos)
        << r.out;
    // The header and the 62 rows: the comment's line break made no line of its own.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 63);
}

// Opening a FIFO for reading blocks until a writer appears. show runs on its own thread, so a
// blocking read fails the test after 5 seconds instead of hanging it.
TEST(CliText, ShowOfAFifoFailsAtOnce) {
    const TempDir dir;
    const std::string fifo = dir.file("pipe.OVX");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FakeTransport fake;
    auto run = std::async(std::launch::async, [&] { return RunCliWith(fake, {"show", fifo}); });
    if (run.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "show blocked on a FIFO";
        // Opening the write end releases the reader that is blocked in open. Without this,
        // run.get() would wait forever.
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    const CliOutcome r = run.get();
    EXPECT_EQ(r.rc, kExitFailed);
    // Exactly one line, the load error, is printed for the FIFO.
    EXPECT_EQ(r.out, "ファイルロードエラー\n");
}

TEST(CliText, DeviceTextsAreShownEscaped) {
    FakeTransport fake;
    // The fake device echoes each command before its reply. VER, SUM and the raw command put
    // escape sequences inside their replies, and any other text gets only an empty prompt.
    fake.responder = [](const std::string& text) -> std::string {
        if (text == "MODE\r\n") return "MODE\r\nOK\r\nMODE : SET\r\n> ";
        if (text == "VER\r\n") return "VER\r\nOK\r\nORVO-7000_3.03[A]\x1b]0;x\x07\r\n> ";
        if (text == "SUM\r\n") return "SUM\r\nOK\r\nSUM : \x1b[2J0A24\r\n> ";
        if (text == "0301ff\r\n") return "0301ff\r\n\x1b[31mE0\x07\r\n\r\n> ";
        return "\r\n\r\n> ";
    };
    const CliOutcome version = RunCliWith(fake, {"version"});
    EXPECT_FALSE(ReachesTheTerminalRaw(version.out)) << version.out;
    // The reply's line breaks come out as plain newlines, while the controls inside a line are
    // escaped.
    EXPECT_NE(version.out.find("ORVO-7000_3.03[A]\\x1B]0;x\\x07\n"), std::string::npos)
        << version.out;
    EXPECT_NE(version.out.find("SUM : \\x1B[2J0A24\n"), std::string::npos) << version.out;

    const CliOutcome send = RunCliWith(fake, {"send", "0301ff"});
    // send prints the reply with ReplyText: CR LF pairs and the prompt stay raw, while ESC and BEL
    // are escaped.
    EXPECT_EQ(send.out, "0301ff\r\n\\x1B[31mE0\\x07\r\n\r\n> ");
}

}  // namespace
}  // namespace lintor::cli
