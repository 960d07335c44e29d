/*
 * Checks MakeCommand, which turns a CommandForm into a hexadecimal command, or into a message and
 * the box to focus. The form holds a kind code, five box texts, a direction, three options and an
 * override tick with its text. The expected texts show the layout: a byte count, the kind, an
 * option byte, then fixed fields. The option byte gains 0x40 for the second direction and 0x04 for
 * an override. A second argument marks the travel as relative.
 */
#include <gtest/gtest.h>

#include "commands/builder.h"

namespace lintor {
namespace {

// The range message shared by every kind that takes a single rate.
const char* kRateRange = "パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。";

// A form for a kind with the given box texts.
CommandForm Form(int code, std::array<std::string, 5> data = {}, int direction = 0) {
    CommandForm f;
    f.code = code;
    f.data = data;
    f.direction = direction;
    return f;
}

CommandForm WithOverride(CommandForm f, const std::string& text) {
    f.overrideChecked = true;
    f.overrideText = text;
    return f;
}

CommandForm WithOptions(CommandForm f, int a, int b, int c) {
    f.options = {a, b, c};
    return f;
}

// Each case must build its exact text with no message and no focus. Kinds with no layout (the
// separator -1, 0x05 and 0x99) give an empty text without failing.
TEST(MakeCommand, BuildsEveryLayout) {
    const struct {
        const char* what;
        CommandForm form;
        const char* command;
    } cases[] = {
        {"stop", Form(0x80), "028000"},
        {"stop override", WithOverride(Form(0x81), "-100"), "068104FFFFFF9C"},
        {"stop override min", WithOverride(Form(0x80), "-2147483648"), "06800480000000"},
        {"move", Form(0x82, {"1000", "10000"}), "0882001F4000002710"},
        {"move -1", Form(0x82, {"1000", "-1"}), "0882001F40FFFFFFFF"},
        {"move max", Form(0x82, {"1000", "4294967295"}), "0882001F40FFFFFFFF"},
        {"move rate 0", Form(0x82, {"0", "10000"}), "088200000000002710"},
        {"move ccw", Form(0x83, {"123", "0"}, 1), "088340FE1100000000"},
        {"override ignored", WithOverride(Form(0x83, {"123", "0"}), "x"), "088300FE1100000000"},
        {"single step cw", Form(0x84), "028400"},
        {"single step ccw", Form(0x84, {}, 1), "028440"},
        {"high-speed run ccw 0", Form(0x85, {"0"}, 1), "0485400000"},
        {"constant run", Form(0x86, {"500"}), "0486003E80"},
        {"speed change", Form(0x87, {"2000"}, 1), "0487000FA0"},  // no direction bit
        {"speed change override", WithOverride(Form(0x87, {"2000"}), "-100"), "0887040FA0FFFFFF9C"},
        {"immediate change", WithOverride(Form(0x88, {"2000000"}), "100"), "088804000400000064"},
        {"origin search", Form(0x10, {"1000"}, 1), "0410401F40"},
        {"origin search index", WithOptions(Form(0x10, {"1000"}), 1, 0, 0), "0410011F40"},
        {"origin return 0", Form(0x11, {"0"}), "0411000000"},
        {"position read", Form(0x42), "024200"},
        {"position read encoder", WithOptions(Form(0x42), 1, 0, 0), "024201"},
        {"position set", Form(0x43, {"0"}), "06430000000000"},
        {"position set -1", Form(0x43, {"-1"}), "064300FFFFFFFF"},
        {"in-position", WithOptions(Form(0x02, {"12"}), 1, 1, 1), "0402C80012"},
        {"in-position cleared", Form(0x02, {"0000"}), "0402000000"},
        {"encoder", WithOptions(Form(0x03, {"9999"}), 1, 0, 1), "0403809999"},  // no frame 3
        {"initial common", Form(0x00, {"1000", "5000", "", "2000"}), "0900001F4006400007D0"},
        {"initial separate",
         WithOptions(Form(0x00, {"1000", "5000", "800", "2000", "3000"}), 1, 1, 0),
         "0E00181F40271006400007D0000BB8"},
        {"initial common ignores extras", Form(0x00, {"1000", "5000", "x", "2000", "x"}),
         "0900001F4006400007D0"},
        {"alarm clear", Form(0x24), "0124"},
        {"status", Form(0x40), "0140"},
        {"version", Form(0x4D), "014D"},
        {"reset", Form(0xFF), "01FF"},
        {"separator", Form(-1, {"x", "x"}), ""},
        {"never built", Form(0x05), ""},
        {"unknown", Form(0x99), ""},
    };
    // "move -1" and "move max" both give FFFFFFFF, the same 32-bit pattern. The initial setting's
    // fields run start rate, deceleration rate (separate only), high rate, acceleration pulses,
    // deceleration pulses: 1000, 800, 5000, 2000 and 3000 become 001F40, 002710, 000640, 0007D0
    // and 000BB8.
    for (const auto& c : cases) {
        const MakeResult r = MakeCommand(c.form);
        EXPECT_EQ(r.command, c.command) << c.what;
        EXPECT_FALSE(r.failed()) << c.what << ": " << r.message;
        EXPECT_EQ(r.focus, CommandBox::None) << c.what;
    }
}

// For single-rate kinds the checks run rate, then travel, then override. For the initial setting
// they run start rate, high rate, acceleration, deceleration rate, deceleration pulses. The first
// failure ends the build with an empty text, so "rate 122" fails on the rate even though its
// travel "x" is also bad.
TEST(MakeCommand, StopsAtTheFirstFailingCheck) {
    const struct {
        const char* what;
        CommandForm form;
        const char* message;
        CommandBox focus;
    } cases[] = {
        {"rate 122", Form(0x82, {"122", "x"}), kRateRange, CommandBox::Data0},
        {"rate 2000001", Form(0x86, {"2000001"}), kRateRange, CommandBox::Data0},
        {"rate 0 where not accepted", Form(0x83, {"0", "1"}), kRateRange, CommandBox::Data0},
        {"rate 0 speed change", Form(0x88, {"0"}), kRateRange, CommandBox::Data0},
        {"rate 0 origin search", Form(0x10, {"0"}), kRateRange, CommandBox::Data0},
        {"rate empty", Form(0x85, {""}), "パルス速度異常。数値と認識できません。",
         CommandBox::Data0},
        {"travel above", Form(0x82, {"1000", "4294967296"}), "パルス数異常。", CommandBox::Data1},
        {"travel below", Form(0x82, {"1000", "-2147483649"}), "パルス数異常。", CommandBox::Data1},
        {"travel no number", Form(0x83, {"1000", "-"}), "パルス数異常。数値と認識できません。",
         CommandBox::Data1},
        {"override empty", WithOverride(Form(0x80), ""),
         "オーバーライド位置異常。数値と認識できません。", CommandBox::Override},
        {"override above", WithOverride(Form(0x81), "2147483648"),
         "オーバーライド位置異常。オーバーライド位置は-2147483648 から "
         "+2147483647の範囲で指定してください。",
         CommandBox::Override},
        {"rate before override", WithOverride(Form(0x87, {"1"}), ""), kRateRange,
         CommandBox::Data0},
        {"override after rate", WithOverride(Form(0x87, {"1000"}), "-2147483649"),
         "オーバーライド位置異常。オーバーライド位置は-2147483648 から "
         "+2147483647の範囲で指定してください。",
         CommandBox::Override},
        {"position", Form(0x43, {""}), "位置データ異常。数値と認識できません。", CommandBox::Data0},
        {"position range", Form(0x43, {"4294967295"}),
         "位置データ異常。位置データは-2147483648 から +2147483647の範囲で指定してください。",
         CommandBox::Data0},
        {"start rate", Form(0x00, {"", "", "", ""}), "起動パルス速度異常。数値と認識できません。",
         CommandBox::Data0},
        {"start range", Form(0x00, {"50", "", "", ""}),
         "起動パルス速度異常。起動パルス速度は123-2000000(pps)の範囲で指定してください。",
         CommandBox::Data0},
        {"high rate", Form(0x00, {"1000", "", "", ""}),
         "高速パルス速度異常。数値と認識できません。", CommandBox::Data1},
        {"high range", Form(0x00, {"1000", "0", "", ""}),
         "高速パルス速度異常。高速パルス速度は123-2000000(pps)の範囲で指定してください。",
         CommandBox::Data1},
        {"acceleration", Form(0x00, {"1000", "5000", "", ""}),
         "加速パルス数異常。数値と認識できません。", CommandBox::Data3},
        {"acceleration range", Form(0x00, {"1000", "5000", "", "15"}),
         "加速パルス数異常。加速パルス数は16-16777215の範囲で指定してください。",
         CommandBox::Data3},
        {"acceleration before stop rate",
         WithOptions(Form(0x00, {"1000", "5000", "", "16777216"}), 0, 1, 0),
         "加速パルス数異常。加速パルス数は16-16777215の範囲で指定してください。",
         CommandBox::Data3},
        {"stop rate", WithOptions(Form(0x00, {"1000", "5000", "", "2000", ""}), 0, 1, 0),
         "減速パルス速度異常。数値と認識できません。", CommandBox::Data2},
        {"stop range", WithOptions(Form(0x00, {"1000", "5000", "2000001", "2000", ""}), 0, 1, 0),
         "減速パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。",
         CommandBox::Data2},
        {"deceleration", WithOptions(Form(0x00, {"1000", "5000", "800", "2000", ""}), 0, 1, 0),
         "減速パルス数異常。数値と認識できません。", CommandBox::Data4},
        {"deceleration range",
         WithOptions(Form(0x00, {"1000", "5000", "800", "2000", "16777216"}), 0, 1, 0),
         "減速パルス数異常。加速パルス数は16-16777215の範囲で指定してください。",
         CommandBox::Data4},
    };
    // The deceleration-pulse range message reuses the acceleration wording, as the expected texts
    // show.
    for (const auto& c : cases) {
        const MakeResult r = MakeCommand(c.form);
        EXPECT_EQ(r.command, "") << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
    }
}

// A relative travel is a distance whose direction is the direction entry: a
// negative number would wrap to a run of about 4.29 billion pulses.
TEST(MakeCommand, RelativeTravelRefusesANegativeNumberAbsoluteKeepsTheSignedRange) {
    // The relative refusal names the unsigned range and points the operator to the direction entry
    // for the sign.
    const std::string refused =
        "パルス数異常。相対位置指定ではパルス数は0-4294967295の範囲で指定してください。"
        "移動の向き（符号）は回転方向で指定します。";
    for (int code : {0x82, 0x83}) {
        // True marks the travel relative; both move kinds refuse any negative number, even -1.
        const MakeResult r = MakeCommand(Form(code, {"1000", "-500"}), true);
        EXPECT_EQ(r.command, "") << code;
        EXPECT_EQ(r.message, refused) << code;
        EXPECT_EQ(r.focus, CommandBox::Data1) << code;
        EXPECT_EQ(MakeCommand(Form(code, {"1000", "-1"}), true).message, refused) << code;
    }
    // The same -500 in the absolute context builds FFFFFE0C, its 32-bit two's complement.
    EXPECT_EQ(MakeCommand(Form(0x82, {"1000", "-500"}), false).command, "0882001F40FFFFFE0C");
    EXPECT_EQ(MakeCommand(Form(0x82, {"1000", "0"}), true).command, "0882001F4000000000");
    // Relative travel keeps the unsigned top, 4294967295. 4294967296, just above it, gets the
    // relative message rather than the plain "パルス数異常。".
    EXPECT_EQ(MakeCommand(Form(0x82, {"1000", "4294967295"}), true).command, "0882001F40FFFFFFFF");
    EXPECT_EQ(MakeCommand(Form(0x82, {"1000", "4294967296"}), true).message, refused);
    // A value that is not a number keeps the ordinary wording in either context.
    EXPECT_EQ(MakeCommand(Form(0x83, {"1000", "x"}), true).message,
              "パルス数異常。数値と認識できません。");
    // Kinds without travel pulses are the same in either context.
    EXPECT_EQ(MakeCommand(Form(0x43, {"-100"}), true).command, "064300FFFFFF9C");
}

// Each bound builds: rates 123 and 2000000, travel -2147483648, override 2147483647, and
// acceleration 16 and 16777215. 16777215 is FFFFFF, the largest value of its three-byte field.
TEST(MakeCommand, RangeLimitsAreInclusive) {
    EXPECT_EQ(MakeCommand(Form(0x86, {"123"})).command, "048600FE11");
    EXPECT_EQ(MakeCommand(Form(0x86, {"2000000"})).command, "0486000004");
    EXPECT_EQ(MakeCommand(Form(0x82, {"1000", "-2147483648"})).command, "0882001F4080000000");
    EXPECT_EQ(MakeCommand(WithOverride(Form(0x80), "2147483647")).command, "0680047FFFFFFF");
    EXPECT_EQ(MakeCommand(Form(0x00, {"1000", "5000", "", "16"})).command, "0900001F400640000010");
    EXPECT_EQ(MakeCommand(Form(0x00, {"1000", "5000", "", "16777215"})).command,
              "0900001F400640FFFFFF");
}

}  // namespace
}  // namespace lintor
