/*
 * Checks the return-type item texts and their list directions, then how a ReturnTypeChoice reads a
 * setting text into an item and picture and writes the item back as text.
 */
#include "events/return_types.h"

#include <gtest/gtest.h>

namespace lintor {
namespace {

TEST(ReturnTypes, TextsAndDirections) {
    EXPECT_STREQ(kReturnTypeTexts[0], "00:座標0（方向自動判別）へ高速移動");
    EXPECT_STREQ(kReturnTypeTexts[5], "05:CW方向に高速移動開始、ORG検出をCW方向で行い停止");
    EXPECT_STREQ(kReturnTypeTexts[11], "11:CCW方向に高速移動開始、ORG1G2検出をCW方向で行い停止");
    EXPECT_STREQ(kReturnTypeTexts[20], "20:CCW方向に定速移動開始、ORG1&2検出をCCW方向で行い停止");
    for (int t = 0; t < kReturnTypeCount; ++t) {
        std::string text = kReturnTypeTexts[t];
        // Each text starts with its type in two digits and a colon, so type 5 must begin "05:" and
        // type 20 "20:".
        EXPECT_EQ(text.substr(0, 3), (t < 10 ? "0" : "") + std::to_string(t) + ":");
        // The list direction is the direction the motion starts in.
        std::string dir = ReturnTypeDirection(t);
        // Type 0 has no fixed direction; other types count as CCW when CCW follows the number or
        // opens a parenthesis, and type 4 is expected as CCW by name.
        if (t == 0)
            EXPECT_EQ(dir, "----");
        else if (text.find("CCW") == 3 || text.find("（CCW") != std::string::npos || t == 4)
            EXPECT_EQ(dir, "CCW") << t;
        else
            EXPECT_EQ(dir, "CW") << t;
    }
    // Types outside the table give the same "----" as type 0.
    EXPECT_EQ(ReturnTypeDirection(21), "----");
    EXPECT_EQ(ReturnTypeDirection(-1), "----");
}

TEST(ReturnTypes, ReadSettingAndWriteSetting) {
    ReturnTypeChoice c;
    EXPECT_EQ(c.item, 0);
    // A fresh choice holds picture 1, while reading item 0 gives picture 2; every read item maps
    // to its number plus 2.
    EXPECT_EQ(c.picture, 1);

    struct Case {
        const char* text;
        int item, picture;
    } cases[] = {{"5", 5, 7},  {"05", 5, 7}, {"20", 20, 22}, {"0", 0, 2},
                 {"21", 0, 2}, {"99", 0, 2}, {"-3", 0, 2}};
    for (const auto& k : cases) {
        // Each case starts from item 9, so a read that left the choice alone would show.
        c.Choose(9);
        ReadSetting(c, k.text);
        EXPECT_EQ(c.item, k.item) << k.text;
        EXPECT_EQ(c.picture, k.picture) << k.text;
    }

    c.Choose(13);
    // A text that is not a whole number leaves the choice as it was, even digits followed by junk.
    for (const char* notNumber : {"", "abc", "1a", "99999999999999999999x"}) {
        ReadSetting(c, notNumber);
        EXPECT_EQ(c.item, 13) << notNumber;
        EXPECT_EQ(c.picture, 15) << notNumber;
    }
    // All digits but too large for an int counts as out of range and falls to item 0 instead of
    // being ignored.
    ReadSetting(c, "99999999999999999999");
    EXPECT_EQ(c.item, 0);

    std::string box = "whatever";
    c.Choose(5);
    EXPECT_TRUE(WriteSetting(c, box));
    EXPECT_EQ(box, "05");
    ReadSetting(c, "21");
    WriteSetting(c, box);
    EXPECT_EQ(box, "00");
    // A negative item gives picture 1, not item plus 2.
    c.Choose(-1);
    EXPECT_EQ(c.picture, 1);
}

}  // namespace
}  // namespace lintor
