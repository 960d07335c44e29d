/*
 * Checks how a Link over a FakeTransport reads the device's mode, version and revision, with a
 * DeviceDouble (attached in SetUp) answering each command. Each test sets the double's mode, mode
 * line, version line or status texts, then calls QueryDeviceMode, GetDeviceVersion,
 * GetDeviceRevision, CheckDeviceVersion or SetVersion. It compares the result with the operator
 * messages FakeOperator collected and with the ordered (command, wait) pairs the port recorded.
 * Those lists show a fixed pattern: an empty line and MODE go first, SET is sent only when the
 * device is in another mode, and the earlier mode word is sent back at the end.
 */
#include "link/identity.h"

#include <gtest/gtest.h>

#include <clocale>

#include "link/modes.h"
#include "support/device_double.h"
#include "support/fake_operator.h"
#include "support/fake_transport.h"

namespace lintor {
namespace {

using test::DeviceDouble;
using test::FakeOperator;
using test::FakeTransport;
using Calls = std::vector<FakeTransport::Call>;

// Member order matters: port is declared before link, so it exists when link is built on it, and
// the double attaches in SetUp before any test body sends.
struct Identity : ::testing::Test {
    FakeTransport port;
    DeviceDouble device;
    Link link{port};
    FakeOperator op;
    void SetUp() override { device.attach(port); }
};

TEST_F(Identity, ModeWordMustEndALongerLine) {
    struct Case {
        std::string line;
        std::string mode;
    };
    // A mode word counts only when it ends the line and something comes before it; case is ignored
    // ("xNormal" gives NORMAL). A bare word, a trailing space or an unknown word gives an empty
    // result.
    const Case cases[] = {
        {"MODE:SET", "SET"}, {"now direct", "DIRECT"}, {"xNormal", "NORMAL"}, {"SET", ""},
        {"NORMAL", ""},      {"MODE:SET ", ""},        {"MODE:UNKNOWN", ""},
    };
    for (const Case& c : cases) {
        device.modeLine = c.line;
        port.calls.clear();
        EXPECT_EQ(QueryDeviceMode(link), c.mode) << c.line;
        // Every query sends exactly an empty line with wait 20, then MODE with wait 40, whatever
        // the line held.
        EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"MODE\r\n", 40}}));
    }
    // An error status ahead of the mode line makes the query fail even though a valid MODE:SET
    // line follows. A reply with only OK and no mode line also gives empty.
    device.replies["MODE\r\n"] = "MODE\r\nERROR 09\r\nMODE:SET\r\n> ";
    EXPECT_EQ(QueryDeviceMode(link), "");
    device.replies["MODE\r\n"] = "MODE\r\nOK";
    EXPECT_EQ(QueryDeviceMode(link), "");
}

// From DIRECT, the read switches to SET, sends VER and then sends DIRECT again. Starting in SET,
// no mode word is sent at all.
TEST_F(Identity, VersionIsReadInSetModeAndTheModeRestored) {
    device.mode = "DIRECT";
    EXPECT_EQ(GetDeviceVersion(link), 3);
    EXPECT_EQ(
        port.calls,
        (Calls{
            {"\r\n", 20}, {"MODE\r\n", 40}, {"SET\r\n", 40}, {"VER\r\n", 40}, {"DIRECT\r\n", 40}}));
    EXPECT_EQ(device.mode, "DIRECT");

    port.calls.clear();
    device.mode = "SET";
    EXPECT_EQ(GetDeviceRevision(link), "A");
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"MODE\r\n", 40}, {"VER\r\n", 40}}));
}

TEST_F(Identity, VersionAndRevisionFromTheVersionLine) {
    struct Case {
        std::string line;
        int version;
        std::string revision;
    };
    // The number between the first "_" and the next "." is read as a floating value and rounded to
    // an int, so spaces around it and exponent forms such as "1e1" (10) still read. A value too
    // large for int gives -1. The revision is the text between "[" and a later "]"; empty brackets
    // or a reversed pair give "".
    const Case cases[] = {
        {"ORVO_3.03[A]", 3, "A"},
        {"V_2.5.1", 2, ""},     // "2.5" rounds to the even 2
        {"V_3.5.[b]", 4, "b"},  // "3.5" rounds to 4
        {"V_ 12 .0 [zz]", 12, "zz"},
        {"V3.03[A]", -1, "A"},   // no "_"
        {"V_3[A]", -1, "A"},     // no "."
        {"V_.3", -1, ""},        // nothing between
        {"V.3_4", -1, ""},       // "." before "_"
        {"V_x1.0[]", -1, ""},    // not a number; empty brackets
        {"V_1e1.0]A[", 10, ""},  // "]" before "["
        {"V_99999999999.0", -1, ""},
    };
    for (const Case& c : cases) {
        device.verLine = c.line;
        EXPECT_EQ(GetDeviceVersion(link), c.version) << c.line;
        EXPECT_EQ(GetDeviceRevision(link), c.revision) << c.line;
    }
    // A failing status overrides a well-formed version line, so both reads fail.
    device.verStatus = "ERROR 07";
    device.verLine = "ORVO_3.03[A]";
    EXPECT_EQ(GetDeviceVersion(link), -1);
    EXPECT_EQ(GetDeviceRevision(link), "");
}

// The GUI takes the C locale from the environment; a decimal comma there
// must not change how "2.5" or "3.5" read.
TEST_F(Identity, NumbersReadTheSameUnderADecimalCommaLocale) {
    // setlocale's returned name is copied into a std::string because later setlocale calls may
    // overwrite that buffer. The destructor restores it, so the switched locale cannot leak into
    // later tests, even when the body skips or fails.
    struct Restore {
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        ~Restore() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } restore;
    bool comma = false;
    // Tries common spellings of two decimal-comma locales and keeps the first one that is
    // installed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";

    const std::pair<const char*, int> versions[] = {{"V_3.5.0", 4}, {"V_2.5.0", 2}, {"V_3.6.0", 4}};
    for (auto [line, version] : versions) {
        device.verLine = line;
        EXPECT_EQ(GetDeviceVersion(link), version) << line;
    }
    // Port parsing ignores the locale as well: "3,5" is rejected even though the active locale
    // writes decimals with a comma.
    EXPECT_EQ(portFromCommandLine("/C3.5"), 4);
    EXPECT_EQ(portFromCommandLine("/C2.6"), 3);
    EXPECT_EQ(portFromCommandLine("/C3,5"), std::nullopt);
}

// Without a device, no VER is ever sent and no message appears; only the empty line and MODE reach
// the port.
TEST_F(Identity, NoDeviceMeansNoVersionAndNoVersionCommand) {
    device.connected = false;
    EXPECT_EQ(GetDeviceVersion(link), -1);
    EXPECT_EQ(GetDeviceRevision(link), "");
    CheckDeviceVersion(link, op);
    EXPECT_TRUE(op.messages.empty());
    for (const auto& c : port.calls) EXPECT_TRUE(c.text == "\r\n" || c.text == "MODE\r\n");
}

// When the firmware matches, the whole SET, VER, restore round runs once for each of the two
// queries, and nothing is shown.
TEST_F(Identity, MatchingFirmwareRunsBothQueriesWithoutMessage) {
    device.mode = "DIRECT";
    CheckDeviceVersion(link, op);
    EXPECT_TRUE(op.messages.empty());
    const Calls round{
        {"\r\n", 20}, {"MODE\r\n", 40}, {"SET\r\n", 40}, {"VER\r\n", 40}, {"DIRECT\r\n", 40}};
    Calls both = round;
    both.insert(both.end(), round.begin(), round.end());
    EXPECT_EQ(port.calls, both);
}

// Firmware major 2 against this build's 3 gives one OK message. With the double's default mode,
// the round needs no SET or restore, and the revision query never starts.
TEST_F(Identity, OlderMajorVersionIsReportedAndRevisionSkipped) {
    device.verLine = "ORVO_2.10[C]";
    CheckDeviceVersion(link, op);
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].text,
              "LintorとORVO-7000本体のバージョンが不正です。\r\n"
              "   Lintorバージョン:3\r\n"
              "   ORVO-7000バージョン:2");
    EXPECT_EQ(op.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(port.calls.size(), 3u);  // empty line, MODE, VER: one round only
}

// Upper-case letters map to 0–25 and lower-case letters to 26–51. Only the first character counts,
// so "z1" gives 51.
TEST_F(Identity, RevisionIsComparedOnlyWhenBothSidesHaveOne) {
    EXPECT_EQ(revisionNumber("a"), 26);
    EXPECT_EQ(revisionNumber("B"), 1);
    EXPECT_EQ(revisionNumber("z1"), 51);

    // This build's revision 0 never reports.
    for (const char* line : {"FW_3.0[a]", "FW_3.0[B]"}) {
        device.verLine = line;
        CheckDeviceVersion(link, op);
    }
    EXPECT_TRUE(op.messages.empty());

    // The third field is the revision number; 1 is shown as "B".
    const ProgramVersion revisionB{3, 3, 1};
    for (const char* line : {"FW_3.0[B]", "FW_3.0[A]", "FW_3.0"}) {  // same, device 0, none
        device.verLine = line;
        CheckDeviceVersion(link, op, revisionB);
    }
    EXPECT_TRUE(op.messages.empty());

    // "[cx]" reads as c (28), which differs from B (1), so one message appears, naming only the
    // first letter.
    device.verLine = "FW_3.0[cx]";
    CheckDeviceVersion(link, op, revisionB);
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].text,
              "LintorとORVO-7000本体のレビジョンが不正です。\r\n"
              "   Lintorレビジョン:B\r\n"
              "   ORVO-7000レビジョン:c");
}

// 0–25 give A–Z, 26–51 give a–z, and anything above gives "". With no argument the build's own
// 3.03[A] is used; the minor number always has two digits.
TEST(RevisionLetter, MapsZeroToFiftyOne) {
    EXPECT_EQ(revisionLetter(0), "A");
    EXPECT_EQ(revisionLetter(25), "Z");
    EXPECT_EQ(revisionLetter(26), "a");
    EXPECT_EQ(revisionLetter(51), "z");
    EXPECT_EQ(revisionLetter(52), "");
    EXPECT_EQ(programVersionText(), "Version3.03[A]");
    EXPECT_EQ(programVersionText({4, 12, 27}), "Version4.12[b]");
}

// Without a device, the fixed texts stay and both firmware fields show Unknown. Only the empty
// line and MODE are sent.
TEST_F(Identity, VersionDialogWithoutDeviceShowsUnknowns) {
    device.connected = false;
    VersionInfo info = SetVersion(link);
    EXPECT_EQ(info.caption, "ORVO-7000 Lintor Infomation");
    EXPECT_EQ(info.lblTitle, "ORVO-7000 Lintor");
    EXPECT_EQ(info.lblVersion, "Version3.03[A]");
    EXPECT_EQ(info.lblFirmVersion, "Version Unknown");
    EXPECT_EQ(info.lblFirmSUM, "SUM Unknown");
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"MODE\r\n", 40}}));
}

// SUM is sent between VER and the mode restore, with the much longer wait of 480.
TEST_F(Identity, VersionDialogReadsVersionAndSumInSetMode) {
    device.mode = "NORMAL";
    VersionInfo info = SetVersion(link);
    EXPECT_EQ(info.lblFirmVersion, "ORVO-7000 FW_3.03[A]");
    EXPECT_EQ(info.lblFirmSUM, "SUM=5A3C");
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20},
                                 {"MODE\r\n", 40},
                                 {"SET\r\n", 40},
                                 {"VER\r\n", 40},
                                 {"SUM\r\n", 480},
                                 {"NORMAL\r\n", 40}}));
    EXPECT_EQ(device.mode, "NORMAL");
}

// The version accepts a lower-case ok status, while the checksum needs exactly OK. Each status is
// judged on its own, so one failing does not blank the other field.
TEST_F(Identity, VersionDialogTakesSmallOkForVersionButNotForSum) {
    device.verStatus = "ok";
    device.sumStatus = "ok";
    VersionInfo info = SetVersion(link);
    EXPECT_EQ(info.lblFirmVersion, "ORVO-7000 FW_3.03[A]");
    EXPECT_EQ(info.lblFirmSUM, "SUM Unknown");

    device.verStatus = "ERROR 07";
    device.sumStatus = "OK";
    info = SetVersion(link);
    EXPECT_EQ(info.lblFirmVersion, "Version Unknown");
    EXPECT_EQ(info.lblFirmSUM, "SUM=5A3C");
}

}  // namespace
}  // namespace lintor
