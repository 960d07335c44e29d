/*
 * Writes numbers as fixed-width capital hexadecimal or decimal text by putting zeros in front and
 * keeping the last characters.
 */
#include "base/number_format.h"

#include <cstdio>

namespace lintor::text {

namespace {

std::string lastChars(const std::string& s, std::size_t n) {
    return s.size() <= n ? s : s.substr(s.size() - n);
}

}  // namespace

std::string plainHex(int64_t value) {
    // Negative numbers show their 32-bit two's complement.
    char buf[24];
    // A negative value is cut to 32 bits, so -1 prints as "FFFFFFFF".
    std::snprintf(buf, sizeof buf, "%llX",
                  static_cast<unsigned long long>(value < 0 ? static_cast<uint32_t>(value)
                                                            : static_cast<uint64_t>(value)));
    return buf;
}

std::string twoDigitHex(int64_t value) {
    // For 300, "00" + "12C" is "0012C" and the last two give "2C".
    return lastChars("00" + plainHex(value), 2);
}

std::string fourDigitHex(int64_t value) {
    return lastChars("0000" + plainHex(value), 4);
}

std::string twoDigitDecimal(int value) {
    // For -5, "00-5" gives "-5".
    return lastChars("00" + std::to_string(value), 2);
}

}  // namespace lintor::text
