// Number formats and text checks shared by the registering, acquiring and
// comparing routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_format.h"
#include "link/link.h"

namespace lintor::sync {

using text::fourDigitHex;
using text::plainHex;
using text::twoDigitDecimal;
using text::twoDigitHex;

// num / den (den > 0) rounded to the nearest integer, halves to the even neighbour.
int64_t divRoundHalfEven(int64_t num, int64_t den);

// Value of the hexadecimal digits at the start of text (either case);
// reading stops at the first other character, no digit at all gives 0.
uint32_t readHex(std::string_view text);
// True when text is not empty and holds only hexadecimal digits.
bool isHexText(std::string_view text);
// Characters [pos, pos + count) of text, or fewer (none) past its end.
std::string_view mid(std::string_view text, std::size_t pos, std::size_t count);

// True when text holds a character below 0x20 or DEL: such a character
// would break a command line apart on the wire.
bool hasControlChars(std::string_view text);
// True when a command line (a text ending in CR LF) holds such a character
// before its line end, as a field holding a line break would make it.
bool breaksApart(std::string_view line);
// The description given for a command text that is refused for that reason.
std::string controlCharsError();

}  // namespace lintor::sync
