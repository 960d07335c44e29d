/*
 * Turns the operator's decimal numbers into fixed-width uppercase hexadecimal fields and reads
 * fields back. Rates go through a register of 8,000,000 divided by the rate, rounded with
 * DivideHalfEven both ways, so a rate read back can differ from the one typed. Travel and
 * positions become 32-bit patterns, read back signed or unsigned as the caller asks. HexField is
 * the common writer; ParseDecimal, HexValue and RoundHalfEven serve the input side.
 */
#include "commands/conversions.h"

#include <cmath>

#include "base/text_util.h"

namespace lintor {

namespace {

// numerator / divisor to the nearest whole number, halves to even.
int64_t DivideHalfEven(int64_t numerator, int64_t divisor) {
    // Both operands are positive at every call here, so q truncates and the remainder is
    // non-negative; e.g. 5 / 2 stays 2 while 7 / 2 becomes 4.
    int64_t q = numerator / divisor;
    const int64_t twice = 2 * (numerator % divisor);
    if (twice > divisor || (twice == divisor && q % 2 != 0)) ++q;
    return q;
}

constexpr int64_t kRateClock = 8000000;

}  // namespace

std::string HexField(uint64_t value, int width) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(width), '0');
    // Stops once value runs out, leaving the leading "0"s; digits beyond width are dropped because
    // the loop ends at index 0, e.g. HexField(0x12345, 4) gives "2345".
    for (int i = width - 1; i >= 0 && value != 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

bool IsHexText(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (text::hexValue(c) < 0) return false;
    }
    return true;
}

std::optional<uint64_t> HexValue(std::string_view text) {
    // More than 16 digits would overflow uint64_t, so such a text is refused instead of wrapping.
    if (!IsHexText(text) || text.size() > 16) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) value = value * 16 + static_cast<uint64_t>(text::hexValue(c));
    return value;
}

int64_t RoundHalfEven(long double value) {
    // Callers check their ranges first; this stays defined whatever comes.
    constexpr long double kLimit = 4611686018427387904.0L;  // 2^62
    // NaN is handled first because every comparison with it is false; the two clamps keep the
    // nearbyint result inside int64_t.
    if (std::isnan(value)) return 0;
    if (value >= kLimit) return int64_t{1} << 62;
    if (value <= -kLimit) return -(int64_t{1} << 62);
    // The default rounding mode rounds halves to even.
    return static_cast<int64_t>(std::nearbyint(value));
}

std::optional<long double> ParseDecimal(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long double whole = 0;
    long double fraction = 0;
    long double scale = 1;
    int digits = 0;
    bool point = false;
    // A second "." or any other character, blanks inside included, gives nullopt; "-.5" reads as
    // -0.5, while "." or "-" alone has no digit and is refused.
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (point) {
                scale /= 10;
                fraction += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    const long double value = whole + fraction;
    return negative ? -value : value;
}

uint16_t RateToRegister(int64_t rate) {
    // A rate at or below 0 gives 0; below 123 the quotient passes 65,535 and is held there, e.g.
    // 122 gives 65,574 before the clamp.
    if (rate <= 0) return 0;
    const int64_t reg = DivideHalfEven(kRateClock, rate);
    return static_cast<uint16_t>(reg > 0xFFFF ? 0xFFFF : reg);
}

int64_t RegisterToRate(uint16_t reg) {
    if (reg == 0) return 0;
    // Example: a typed rate of 1,000,001 gives register 8, which reads back as 1,000,000; register
    // 65,041 gives 123.
    return DivideHalfEven(kRateClock, reg);
}

std::string RateField(int64_t rate) {
    return HexField(RateToRegister(rate), 4);
}

std::string PulseCountField(int64_t count) {
    // The count is cast to unsigned and only its last six digits are written; MaxPulseCount is the
    // largest value that fits.
    return HexField(static_cast<uint64_t>(count), 6);
}

std::string TravelPulsesField(int64_t v) {
    // floor(v / 65536) and the remainder, both modulo 65536.
    const int64_t high = v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
    const int64_t low = v - 65536 * high;
    return HexField(static_cast<uint64_t>(high) & 0xFFFF, 4) +
           HexField(static_cast<uint64_t>(low) & 0xFFFF, 4);
}

int64_t TravelPulsesValue(uint16_t high, uint16_t low, bool relative) {
    const uint32_t bits = (static_cast<uint32_t>(high) << 16) | low;
    if (relative) return bits;
    return SignedPositionValue(bits);
}

std::string SignedPositionField(int64_t position) {
    // The cast to uint32_t keeps the low 32 bits, so -1 gives "FFFFFFFF".
    return HexField(static_cast<uint32_t>(position), 8);
}

int32_t SignedPositionValue(uint32_t bits) {
    // Conversion to int32_t is modular, so 0xFFFFFFFF gives -1 and 0x80000000 gives MinPosition.
    return static_cast<int32_t>(bits);
}

std::string RangeField(std::string_view typed) {
    std::string text = "0000";
    text.append(typed);
    // Only the last four characters are kept and they are not checked for hexadecimal; e.g. "1a"
    // gives "001A" and "12345" gives "2345".
    text = text.substr(text.size() - 4);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace lintor
