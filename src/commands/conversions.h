// Conversions between the operator's numbers and the hexadecimal fields of
// command texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lintor {

inline constexpr int64_t MinRate = 123;
inline constexpr int64_t MaxRate = 2000000;
inline constexpr int64_t MinPulseCount = 16;
inline constexpr int64_t MaxPulseCount = 16777215;
inline constexpr int64_t MinTravelPulses = -2147483648LL;
inline constexpr int64_t MaxTravelPulses = 4294967295LL;
inline constexpr int64_t MinPosition = -2147483648LL;
inline constexpr int64_t MaxPosition = 2147483647LL;

// value in uppercase hexadecimal, left-padded with "0" to width, only the
// rightmost width digits kept.
std::string HexField(uint64_t value, int width);

// True when text is not empty and every character is a hexadecimal digit
// (either case).
bool IsHexText(std::string_view text);

// The unsigned value of a hexadecimal field; nullopt unless IsHexText and at
// most 16 digits.
std::optional<uint64_t> HexValue(std::string_view text);

// Round to the nearest whole number, an exact half to the even neighbour.
// Defined for every value: beyond +-2^62 it gives +-2^62, NaN gives 0 (range
// checks belong before the call).
int64_t RoundHalfEven(long double value);

// The decimal number a box holds: optional blanks around, an optional sign,
// digits with an optional "." fraction (at least one digit). nullopt when the
// box holds no number.
std::optional<long double> ParseDecimal(std::string_view text);

// Rate register: 8,000,000 / rate to the nearest whole number (halves to
// even); 0 gives 0. Rates 123..2,000,000 give 65,041..4.
uint16_t RateToRegister(int64_t rate);
// The rate back: 8,000,000 / register the same way; 0 gives 0.
int64_t RegisterToRate(uint16_t reg);
// The four-digit rate register field.
std::string RateField(int64_t rate);

// Six-digit pulse count field.
std::string PulseCountField(int64_t count);

// Eight-digit travel pulses field of v (-2,147,483,648..4,294,967,295),
// v modulo 2^32: high 16 bits then low 16 bits.
std::string TravelPulsesField(int64_t v);
// Travel pulses read back from high and low halves: relative travel gives
// high * 65,536 + low (unsigned), absolute the signed 32-bit value.
int64_t TravelPulsesValue(uint16_t high, uint16_t low, bool relative);

// Eight-digit 32-bit two's complement of a position.
std::string SignedPositionField(int64_t position);
// The signed 32-bit value of an eight-digit field's bits.
int32_t SignedPositionValue(uint32_t bits);

// Range setting: the typed characters left-padded with "0" to four (the last
// four kept), in uppercase; not converted.
std::string RangeField(std::string_view typed);

}  // namespace lintor
