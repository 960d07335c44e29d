/*
 * Checks the direct console helpers. SendDirectCommand puts the device in DIRECT mode before
 * sending the typed text, and the history keeps a short newest-first list. Key and paste rules
 * hold a command to 32 hexadecimal characters, and ReceiveBuffer keeps the received text near 4096
 * characters.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "support/fake_transport.h"

namespace lintor {
namespace {

using test::FakeTransport;
using Calls = std::vector<FakeTransport::Call>;

TEST(Console, SendPutsTheDeviceInDirectModeThenSendsTheTextAsTyped) {
    FakeTransport port;
    // The port answers only the exact lower-case text with its line ending, so a converted or
    // unterminated send would get no reply.
    port.responder = [](const std::string& text) {
        return text == "0301ff\r\n" ? std::string("0301ff\r\nERR 17\r\n> ") : std::string();
    };
    Link link(port);
    // Small letters stay small: nothing converts the text.
    EXPECT_EQ(SendDirectCommand(link, "0301ff").message, "0301ff\r\nERR 17\r\n> ");
    // A bare line ending goes first, then DIRECT, then the text with CR LF added.
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"DIRECT\r\n", 40}, {"0301ff\r\n", 40}}));
}

TEST(Console, AnEmptyTextSendsCrLfAlone) {
    FakeTransport port;
    Link link(port);
    const Outcome sent = SendDirectCommand(link, "");
    // An empty reply counts as a failure and carries an empty message.
    EXPECT_TRUE(sent.failed());
    EXPECT_EQ(sent.message, "");
    EXPECT_EQ(port.calls.back(), (FakeTransport::Call{"\r\n", 40}));
}

// The newest entry comes first, the eighth push drops the oldest, and the repeated "03" stays
// twice.
TEST(Console, HistoryKeepsTheNewestSevenRepeatsIncluded) {
    std::vector<std::string> history;
    for (const char* c : {"01", "02", "03", "03", "05", "06", "07", "08"})
        AddCommandHistory(history, c);
    EXPECT_EQ(history, (std::vector<std::string>{"08", "07", "06", "05", "03", "03", "02"}));
}

TEST(Console, TheLengthRuleCountsTheTextAfterTheKeyReplacesTheSelection) {
    struct Case {
        std::size_t length, selected;
        bool fits;
    };
    // A key fits when length minus selected plus one is at most 32. For example, 32 and 1 give 32,
    // which fits, while 40 and 8 give 33, which does not.
    for (const Case& c :
         {Case{0, 0, true}, Case{31, 0, true}, Case{32, 0, false}, Case{32, 1, true},
          Case{32, 32, true}, Case{40, 8, false}, Case{40, 9, true}}) {
        EXPECT_EQ(ConsoleKeyFits(c.length, c.selected), c.fits) << c.length << " " << c.selected;
    }
}

TEST(Console, PastedTextKeepsHexDigitsUpToThirtyTwo) {
    // Spaces, the minus, the "g" and the line ending are dropped, leaving eight hexadecimal
    // digits.
    EXPECT_EQ(CleanConsoleCommand("03 02-80 0g0\r\n"), "03028000");
    EXPECT_EQ(CleanConsoleCommand("abCDef"), "abCDef");  // letter case kept
    EXPECT_EQ(CleanConsoleCommand(std::string(40, 'F')), std::string(32, 'F'));
}

// A poll that takes the box past 4096 drops the oldest characters down to the limit. A line feed
// left at the new start goes as well.
TEST(Console, ThePollTrimsTheBoxToTheLimit) {
    struct Case {
        std::size_t box;
        std::string boxTail;  // the characters from position 104 on start with this
        std::size_t added;
        std::size_t removed;
    } cases[] = {
        {4000, "x", 200, 104},   // 4000 + 200 - 4096
        {4000, "\n", 200, 105},  // the new start is a line feed: it goes too
        {3896, "x", 200, 0},     // exactly the limit: nothing goes
        {10, "x", 5000, 10},  // more than the limit arrives: the box empties, the text stays whole
    };
    for (const Case& c : cases) {
        std::string box(c.box, 'a');
        if (c.box > 104) box.replace(104, c.boxTail.size(), c.boxTail);
        // The first character is marked so that a wrong cut shows in the comparison.
        box[0] = 'S';
        ReceiveBuffer buffer;
        buffer.setText(box);
        const std::string added(c.added, 'n');
        buffer.appendPolled(added);
        EXPECT_EQ(buffer.text(), box.substr(std::min(c.removed, box.size())) + added) << c.box;
    }
    // Send's reply is not trimmed; the next poll with new text brings the box back.
    ReceiveBuffer buffer;
    buffer.setText(std::string(4090, 'a'));
    // insertReply adds the reply without trimming, and an empty poll leaves the size as it is.
    buffer.insertReply(std::string(20, 'r'));
    EXPECT_EQ(buffer.text().size(), 4110u);
    buffer.appendPolled("");
    EXPECT_EQ(buffer.text().size(), 4110u);
    buffer.appendPolled("p");
    EXPECT_EQ(buffer.text().size(), 4096u);
    buffer.clear();
    // Clearing leaves only the prompt.
    EXPECT_EQ(buffer.text(), "> ");
}

TEST(Console, BannerNamesTheProgramAndVersion) {
    const std::string banner = ConsoleBanner();
    // The banner starts with the program name and version line and ends with a blank line and the
    // prompt.
    EXPECT_EQ(banner.rfind("ORVO-7000 Lintor Ver 3.03[A]\r\n", 0), 0u);
    EXPECT_EQ(banner.substr(banner.size() - 6), "\r\n\r\n> ");
}

}  // namespace
}  // namespace lintor
