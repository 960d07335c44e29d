/*
 * Checks the number conversions behind command fields. These cover rates to and from the 16-bit
 * rate register, travel pulses over 32 bits, signed positions and fixed-width hex fields. They
 * also cover parsing the decimal and hex text that boxes hold.
 */
#include "commands/conversions.h"

#include <gtest/gtest.h>

namespace lintor {
namespace {

TEST(RateRegister, RoundsToNearestWithHalvesToEven) {
    const struct {
        int64_t rate;
        const char* field;
    } cases[] = {
        {123, "FE11"},  // 65,040.65
        {2000000, "0004"}, {1000, "1F40"}, {5000, "0640"},
        {800, "2710"},     {500, "3E80"},  {128000, "003E"},  // 62.5 -> 62
        {640000, "000C"},                                     // 12.5 -> 12
        {5120, "061A"},                                       // 1,562.5 -> 1,562
        {0, "0000"},
    };
    // The cases fit register = 8,000,000 ÷ rate: 1000 gives 8000 = 1F40, and 123 gives 65,040.65,
    // which rounds to 65041 = FE11. Exact halves go to the even neighbour, and rate 0 gives 0000.
    for (const auto& c : cases) EXPECT_EQ(RateField(c.rate), c.field) << c.rate;
}

TEST(RateRegister, ReadsBackTheSameWay) {
    const struct {
        uint16_t reg;
        int64_t rate;
    } cases[] = {
        {0xFE11, 123},  {0x0004, 2000000},
        {0x1F40, 1000}, {0x0640, 5000},
        {5120, 1562},  // 1,562.5 -> even
        {0xFFFF, 122},  {0, 0},
    };
    // Reading back divides the same way: 8,000,000 ÷ 0xFFFF = 122.07 gives 122, and 5120 gives
    // 1562.5, which goes to 1562.
    for (const auto& c : cases) EXPECT_EQ(RegisterToRate(c.reg), c.rate) << c.reg;
}

TEST(TravelPulses, SplitsModulo32BitsAndReadsBackSignedOrUnsigned) {
    const struct {
        int64_t v;
        const char* field;
    } cases[] = {
        {10000, "00002710"},         {-1, "FFFFFFFF"},           {4294967295LL, "FFFFFFFF"},
        {-2147483648LL, "80000000"}, {65536, "00010000"},        {-65536, "FFFF0000"},
        {-65537, "FFFEFFFF"},        {2147483648LL, "80000000"}, {0, "00000000"},
    };
    // Values wrap modulo 2^32, so -1 and 4294967295 share FFFFFFFF, and 2147483648 and -2147483648
    // share 80000000.
    for (const auto& c : cases) EXPECT_EQ(TravelPulsesField(c.v), c.field) << c.v;

    // The first argument is the high half and the second the low half. The third argument reads
    // the 32 bits as unsigned when true and as signed when false.
    EXPECT_EQ(TravelPulsesValue(0xFFFF, 0xFFFF, true), 4294967295LL);
    EXPECT_EQ(TravelPulsesValue(0xFFFF, 0xFFFF, false), -1);
    EXPECT_EQ(TravelPulsesValue(0x8000, 0x0000, false), -2147483648LL);
    EXPECT_EQ(TravelPulsesValue(0x0000, 0x2710, false), 10000);
}

TEST(Fields, SignedPositionRangeAndHexFormatting) {
    EXPECT_EQ(SignedPositionField(-100), "FFFFFF9C");
    EXPECT_EQ(SignedPositionField(100), "00000064");
    EXPECT_EQ(SignedPositionField(-2147483648LL), "80000000");
    EXPECT_EQ(SignedPositionValue(0xFFFFFF9Cu), -100);

    // RangeField pads to four digits and keeps only the last four of a longer text.
    EXPECT_EQ(RangeField("12"), "0012");
    EXPECT_EQ(RangeField(""), "0000");
    EXPECT_EQ(RangeField("12345"), "2345");

    EXPECT_EQ(HexField(5, 2), "05");
    // HexField keeps the lowest digits that fit: 300 is 0x12C, so two digits give 2C.
    EXPECT_EQ(HexField(300, 2), "2C");
    EXPECT_EQ(HexField(2000, 6), "0007D0");
    EXPECT_EQ(PulseCountField(16777215), "FFFFFF");
}

TEST(ParseDecimal, ReadsWhatABoxHolds) {
    const struct {
        const char* text;
        std::optional<long double> value;
    } cases[] = {
        {"1000", 1000}, {"0000000", 0}, {"-100", -100}, {" 42 ", 42}, {"+7", 7}, {"2.5", 2.5L},
        {"1.", 1},      {".5", 0.5L},   {"", {}},       {"-", {}},    {".", {}}, {"1-2", {}},
        {"1e3", {}},    {"0x10", {}},   {"1.2.3", {}},  {"１２", {}},  // full-width digits are no
                                                                       // number
    };
    // ParseDecimal allows surrounding spaces, a sign and one point with a digit on at least one
    // side. It rejects exponents, hex prefixes and full-width digits.
    for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(HexText, FieldsAreHexInEitherCase) {
    EXPECT_EQ(HexValue("fe11"), 0xFE11u);
    EXPECT_EQ(HexValue("FE11"), 0xFE11u);
    EXPECT_EQ(HexValue("FG"), std::nullopt);
    EXPECT_EQ(HexValue(""), std::nullopt);
    // HexValue takes either case but rejects blanks, and empty text gives no value.
    EXPECT_EQ(HexValue(" 1"), std::nullopt);
}

}  // namespace
}  // namespace lintor
