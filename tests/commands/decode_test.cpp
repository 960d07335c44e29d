/*
 * Checks the two name lookups for command kinds. CommandToStr reads the kind from a whole command
 * text's third and fourth characters as hexadecimal, and DecodeCommand names a numeric code.
 */
#include "commands/decode.h"

#include <gtest/gtest.h>

namespace lintor {
namespace {

TEST(CommandToStr, NamesTheKindOfAWholeCommandText) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"", ""},
        {"0", "Unknown"},
        {"01F", "Unknown"},
        {"028000", "即停止"},
        {"0900001F4006400007D0", "初期設定"},
        {"01FF", "リセット"},
        {"0105", "高速リミット設定"},
        {"0101", "不明なコマンド"},
        {"014d", "バージョン読出"},
        {"014D", "バージョン読出"},
        {"01G0", "初期設定"},                // reading stops at once: code 0
        {"014G", "不明なコマンド"},          // reads as 4
        {"0282", "加減速動作"},              // count pair and length are not checked
        {"03028000", "インポジション設定"},  // a header is not stripped
    };
    // Non-empty text under four characters gives "Unknown". From four characters on, only the
    // third and fourth count, in either letter case.
    for (const auto& c : cases) EXPECT_EQ(CommandToStr(c.text), c.name) << c.text;
}

TEST(DecodeCommand, EveryCodeHasExactlyTheCatalogueNameOrUnknown) {
    int known = 0;
    for (int code = 0; code < 256; ++code) {
        if (DecodeCommand(code) != "不明なコマンド") ++known;
    }
    // Of the 256 one-byte codes, exactly 23 have a catalogue name.
    EXPECT_EQ(known, 23);
    EXPECT_EQ(DecodeCommand(0x06), "不明なコマンド");
    EXPECT_EQ(DecodeCommand(0x4D), "バージョン読出");
    EXPECT_EQ(DecodeCommand(0x84), "シングルステップ");
    // Codes outside 0 to 0xFF, negative or larger, also fall to the unknown-command name.
    EXPECT_EQ(DecodeCommand(-1), "不明なコマンド");
    EXPECT_EQ(DecodeCommand(0x180), "不明なコマンド");
}

}  // namespace
}  // namespace lintor
