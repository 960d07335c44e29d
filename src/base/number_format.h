// The number formats of device command texts.
#pragma once

#include <cstdint>
#include <string>

namespace lintor::text {

// Capital hexadecimal digits of a number, last two characters kept
// (5 -> "05", 300 -> "2C", -1 -> "FF").
std::string twoDigitHex(int64_t value);
// The same with four characters (300 -> "012C").
std::string fourDigitHex(int64_t value);
// Capital hexadecimal digits without leading zeros (1 -> "1", 256 -> "100").
std::string plainHex(int64_t value);
// Decimal digits with "00" in front, last two kept (7 -> "07").
std::string twoDigitDecimal(int value);

}  // namespace lintor::text
