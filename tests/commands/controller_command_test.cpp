/*
 * Checks ControllerCommand, the parsed form of a controller command text, and CommandText, a
 * lenient reader of single fields. Parse takes only an exact text: upper-case hex whose first byte
 * counts the bytes after it, a catalogue code, and just the fields that the code and its option
 * bits call for. Format writes those same fields back, so parsing and formatting round-trip.
 * CommandText instead reads whatever digits a short or damaged text holds, in either case, one
 * field at a time.
 */
#include "commands/controller_command.h"

#include <gtest/gtest.h>

#include "commands/catalogue.h"

namespace lintor {
namespace {

// Sets only code and option; every other field keeps its default, so each expected value names
// only what its layout carries.
ControllerCommand Command(int code, int option = 0) {
    ControllerCommand c;
    c.code = code;
    c.option = option;
    return c;
}

// One well-formed text of every kind of the catalogue (and each layout
// variant), with the fields it carries.
TEST(ControllerCommand, ParsesEveryKindIntoItsFieldsAndFormatsItBackExactly) {
    struct Case {
        const char* text;
        ControllerCommand fields;
    };
    // Copies the command, lets the lambda set fields on the copy and returns it, so each case
    // stays a single expression.
    auto with = [](ControllerCommand c, auto set) {
        set(c);
        return c;
    };
    // Each text's first byte counts the bytes after it: 028000 has 02 and then two bytes, and
    // 0882001F4000002710 has 08 and then eight.
    const Case cases[] = {
        {"028000", Command(0x80)},
        {"06800480000000", with(Command(0x80, 0x04), [](auto& c) { c.travel = 0x80000000; })},
        {"028100", Command(0x81)},
        {"068104FFFFFF9C", with(Command(0x81, 0x04), [](auto& c) { c.travel = 0xFFFFFF9C; })},
        {"0882001F4000002710", with(Command(0x82),
                                    [](auto& c) {
                                        c.rate = 0x1F40;
                                        c.travel = 10000;
                                    })},
        {"088340FE11FFFFFFFF", with(Command(0x83, 0x40),
                                    [](auto& c) {
                                        // Option 0x40 sets the direction bit, and travel holds the
                                        // raw 32 bits of FFFFFFFF.
                                        c.rate = 0xFE11;
                                        c.travel = 0xFFFFFFFF;
                                    })},
        {"028400", Command(0x84)},
        {"028440", Command(0x84, 0x40)},
        {"0485400000", Command(0x85, 0x40)},
        {"0486003E80", with(Command(0x86), [](auto& c) { c.rate = 0x3E80; })},
        {"0487000FA0", with(Command(0x87), [](auto& c) { c.rate = 0x0FA0; })},
        {"0887040FA0FFFFFF9C", with(Command(0x87, 0x04),
                                    [](auto& c) {
                                        // With option 0x04, 0x87 grows from a rate-only text to
                                        // rate plus travel.
                                        c.rate = 0x0FA0;
                                        c.travel = 0xFFFFFF9C;
                                    })},
        {"0488000004", with(Command(0x88), [](auto& c) { c.rate = 4; })},
        {"0410411F40", with(Command(0x10, 0x41), [](auto& c) { c.rate = 0x1F40; })},
        {"0411000000", Command(0x11)},
        {"0124", Command(0x24)},
        {"0127", Command(0x27)},
        {"0141", Command(0x41)},
        {"024201", Command(0x42, 0x01)},
        {"06430000000000", Command(0x43)},
        {"064301FFFFFF9C", with(Command(0x43, 0x01), [](auto& c) { c.travel = 0xFFFFFF9C; })},
        {"014D", Command(0x4D)},
        {"0140", Command(0x40)},
        {"0402C80012", with(Command(0x02, 0xC8), [](auto& c) { c.range = 0x0012; })},
        {"040340ABCD", with(Command(0x03, 0x40), [](auto& c) { c.range = 0xABCD; })},
        {"0900001F4006400007D0", with(Command(0x00),
                                      [](auto& c) {
                                          // The common-table initial setting carries the rate, the
                                          // high rate and a three-byte acceleration count: 9
                                          // bytes.
                                          c.rate = 0x1F40;
                                          c.highRate = 0x0640;
                                          c.accelCount = 2000;
                                      })},
        {"0E00181F40271006400007D0000BB8", with(Command(0x00, 0x18),
                                                [](auto& c) {
                                                    // Option bit 0x10 selects the long form, which adds
                                                    // the stop rate and the deceleration count: 0E = 14
                                                    // bytes instead of 9.
                                                    c.rate = 0x1F40;
                                                    c.stopRate = 0x2710;
                                                    c.highRate = 0x0640;
                                                    c.accelCount = 2000;
                                                    c.decelCount = 3000;
                                                })},
        {"01FF", Command(0xFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ControllerCommand::Parse(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.fields);
        // Each text must parse to its fields and format back unchanged, and the expected fields
        // must format to it on their own, so Parse and Format are checked in both directions.
        EXPECT_EQ(parsed->Format(), c.text);
        EXPECT_EQ(c.fields.Format(), c.text);
    }
    // Every catalogue kind is among the cases.
    for (const CommandKind& kind : CommandCatalogue()) {
        bool found = false;
        for (const auto& c : cases) found = found || c.fields.code == kind.code;
        EXPECT_TRUE(found) << kind.caption;
    }
}

TEST(ControllerCommand, RefusesWhatTheControllerWouldNotTakeAsItIs) {
    const char* const cases[] = {
        "",
        "01",                              // no code
        "018",                             // odd length
        "02800",                           // odd length
        "0280",                            // option byte missing
        "0882001F40000027",                // travel cut short
        "0882001F400000271000",            // longer than the layout
        "0A82001F400000271000",            // ... even with a count that matches
        "0782001F4000002710",              // count does not match the length
        "0882001f4000002710",              // lowercase
        "0882001F40000027G0",              // not hexadecimal
        "0882 01F4000002710",              // a blank
        "068000FFFFFF9C",                  // override position without the override bit
        "028004",                          // override bit without the position
        "0900101F4006400007D0",            // long-form bit on a common-table text
        "0E00081F40271006400007D0000BB8",  // long form without its bit
        "0105",                            // decoded to a name, but no layout to build
        "0101",                            // unknown code
        "03028000",                        // a console header in front
        "0124FF",                          // a parameter on a kind without one
    };
    // Parse refuses these texts rather than repairing them, returning an empty optional for each.
    for (const char* text : cases) EXPECT_FALSE(ControllerCommand::Parse(text)) << text;
}

TEST(ControllerCommand, FormatsOnlyTheFieldsTheLayoutCarries) {
    ControllerCommand c = Command(0x80);
    c.travel = 100;  // without the override bit: not written
    EXPECT_EQ(c.Format(), "028000");
    c.option = 0x04;
    // With bit 0x04, the travel 100 is written as 00000064, and the count grows from 02 to 06.
    EXPECT_EQ(c.Format(), "06800400000064");
    EXPECT_EQ(Command(0x05).Format(), "");  // no layout
    // 0x06 has no case above, so it is no catalogue kind, and it formats to an empty text as well.
    EXPECT_EQ(Command(0x06).Format(), "");
    // ccw reads bit 0x40 of the option; 0x04 alone does not set it.
    EXPECT_TRUE(Command(0x84, 0x40).ccw());
    EXPECT_FALSE(Command(0x84, 0x04).ccw());
}

TEST(CommandText, ReadsAShortOrDamagedTextFieldByField) {
    // Each accessor fails only on its own bad field, so the bad option and travel digits do not
    // stop the rate from reading.
    const CommandText damaged("0882x01F40FFFF00G0");
    EXPECT_EQ(damaged.code(), 0x82);
    EXPECT_FALSE(damaged.option());  // "x0"
    EXPECT_FALSE(damaged.ccw());
    EXPECT_EQ(damaged.rate(), 0x1F40);
    EXPECT_FALSE(damaged.travel());  // "G" among its digits
    // leading reads the hex digits before the first bad one, which is FFFF00 out of FFFF00G0.
    EXPECT_EQ(damaged.leading(CommandSpans::Travel), 0xFFFF00u);

    const CommandText lower("0485401f40");
    EXPECT_EQ(lower.option(), 0x40);
    EXPECT_EQ(lower.ccw(), true);
    EXPECT_EQ(lower.rate(), 0x1F40);  // either case

    const CommandText shortText("048");
    // code needs both of its digits, so 048 has no code. nameCode reads the single 8 that is
    // there, and chars returns only the characters present.
    EXPECT_FALSE(shortText.code());
    EXPECT_EQ(shortText.nameCode(), 8);  // as far as there are digits
    EXPECT_EQ(shortText.chars(CommandSpans::Code), "8");
    EXPECT_EQ(shortText.chars(CommandSpans::Rate), "");
    EXPECT_FALSE(shortText.rate());
    // leading gives 0 when no digit of the field is present.
    EXPECT_EQ(shortText.leading(CommandSpans::Rate), 0u);
    // nameCode stops at the first non-hex character: G0 gives 0 and 4G gives 4.
    EXPECT_EQ(CommandText("01G0").nameCode(), 0);
    EXPECT_EQ(CommandText("014G").nameCode(), 4);

    // The initial setting's fields move with its form.
    const CommandText longForm("0E00181F40271006400007D0000BB8");
    // HighRate and AccelCount take a flag for the long form, because the stop rate sits between
    // the rate and the high rate there.
    EXPECT_EQ(longForm.field(CommandSpans::HighRate(true)), 0x0640u);
    EXPECT_EQ(longForm.field(CommandSpans::StopRate), 0x2710u);
    EXPECT_EQ(longForm.field(CommandSpans::AccelCount(true)), 2000u);
    EXPECT_EQ(longForm.field(CommandSpans::DecelCount), 3000u);
    const CommandText common("0900001F4006400007D0");
    EXPECT_EQ(common.field(CommandSpans::HighRate(false)), 0x0640u);
    EXPECT_EQ(common.field(CommandSpans::AccelCount(false)), 2000u);
}

}  // namespace
}  // namespace lintor
