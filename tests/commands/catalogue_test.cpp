/*
 * Checks that the command catalogue agrees with the decoder's names, that each context offers its
 * own list of kinds between separators, and that the digit and hex key filters admit the right
 * keys.
 */
#include "commands/catalogue.h"

#include <gtest/gtest.h>

#include "commands/decode.h"
#include "commands/key_filters.h"

namespace lintor {
namespace {

// Reduces a list to its codes so that whole lists compare in one expectation.
std::vector<int> Values(const std::vector<CommandEntry>& list) {
    std::vector<int> values;
    for (const auto& e : list) values.push_back(e.value);
    return values;
}

TEST(CommandCatalogue, CaptionsAreTheNamesTheDecoderGives) {
    ASSERT_EQ(CommandCatalogue().size(), 22u);
    for (const auto& kind : CommandCatalogue()) {
        // Each caption must be exactly what DecodeCommand gives for that code.
        EXPECT_EQ(kind.caption, DecodeCommand(kind.code)) << kind.code;
    }
    EXPECT_EQ(FindCommandKind(0x05), nullptr);  // named, never built
    EXPECT_EQ(FindCommandKind(-1), nullptr);
}

TEST(CommandList, EachContextOffersItsKinds) {
    const int S = SeparatorValue;
    EXPECT_EQ(Values(*CommandListFor(0)),
              (std::vector<int>{S, 0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88, 0x10, 0x11, S,
                                0x43, S, 0x00, 0xFF}));
    // Context 1's middle group holds seven kinds, where context 0 offers only 0x43.
    EXPECT_EQ(Values(*CommandListFor(1)),
              (std::vector<int>{S, 0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88, 0x10, 0x11,
                                S, 0x24, 0x27, 0x41, 0x42, 0x43, 0x4D, 0x40, S,    0x00, 0xFF}));
    EXPECT_EQ(*CommandListFor(3), (std::vector<CommandEntry>{{"初期設定", 0x00}}));
    // Contexts 2 and -1 have no list at all.
    EXPECT_FALSE(CommandListFor(2).has_value());
    EXPECT_FALSE(CommandListFor(-1).has_value());

    const auto list = *CommandListFor(0);
    EXPECT_EQ(list[0].caption, "－－－－－－－－－");
    EXPECT_EQ(list[1].caption, "即停止");
    // FindCommandEntry gives the index in the list, separators counted, or -1 when the code is
    // absent.
    EXPECT_EQ(FindCommandEntry(list, 0x43), 12);
    EXPECT_EQ(FindCommandEntry(list, 0x24), -1);

    // The design list holds every kind once.
    int kinds = 0;
    for (const auto& e : DesignCommandList()) kinds += e.value != SeparatorValue;
    EXPECT_EQ(kinds, 22);
}

TEST(KeyFilters, AdmitDigitsHexAndBackspace) {
    const struct {
        int key;
        int digit;
        int hex;
    } cases[] = {
        {'0', '0', '0'}, {'9', '9', '9'}, {'A', 0, 'A'}, {'F', 0, 'F'},  {'a', 0, 'a'},
        {'f', 0, 'f'},   {'G', 0, 0},     {'g', 0, 0},   {'-', 0, 0},    {'.', 0, 0},
        {8, 8, 8},       {13, 0, 0},      {' ', 0, 0},   {0xFF10, 0, 0},  // full-width 0
    };
    for (const auto& c : cases) {
        // Backspace (8) passes both filters and carriage return passes neither. The hex filter
        // keeps the key's case.
        EXPECT_EQ(FilterDigitKey(c.key), c.digit) << c.key;
        EXPECT_EQ(FilterHexKey(c.key), c.hex) << c.key;
    }
}

}  // namespace
}  // namespace lintor
