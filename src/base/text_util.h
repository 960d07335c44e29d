// Small text helpers shared by the readers of command texts and replies.
#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace lintor::text {

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
inline int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Characters pos+1..pos+2 (0-based pos) as a byte when both are hexadecimal
// digits, -1 otherwise (also when the text is too short).
inline int hexByteAt(std::string_view s, std::size_t pos) {
    if (s.size() < pos + 2) return -1;
    const int hi = hexValue(s[pos]);
    const int lo = hexValue(s[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Value of the hexadecimal digits at the start of text (either case);
// reading stops at the first other character, no digit at all gives 0. Only
// the low 32 bits are kept.
inline uint32_t leadingHexValue(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        const int d = hexValue(c);
        if (d < 0) break;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return value;
}

// Value of a text made only of hexadecimal digits (at most 8); nullopt when
// it is empty, longer or holds any other character.
inline std::optional<uint32_t> hexDigitsValue(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int d = hexValue(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return value;
}

// ASCII letters in capitals; other bytes (UTF-8 included) unchanged.
inline std::string upperAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// A reply's status line (line 1) says "OK", compared without regard to case.
inline bool isOkStatus(std::string_view line) {
    return upperAscii(std::string(line)) == "OK";
}

// A decimal number with optional surrounding blanks, sign, fraction and
// exponent ("3", " -2.5 ", "1e1"); nullopt for anything else.
inline std::optional<double> decimalNumber(std::string_view text) {
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return std::nullopt;
    std::size_t e = text.find_last_not_of(" \t");
    std::string s(text.substr(b, e - b + 1));
    auto digit = [&](std::size_t i) {
        return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
    };
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    std::size_t digits = 0;
    while (digit(i)) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (digit(i)) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digit(i)) return std::nullopt;
        while (digit(i)) ++i;
    }
    if (i != s.size()) return std::nullopt;
    // from_chars reads "." whatever the locale says; it takes no "+".
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    double value = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        if (s.find_first_of("eE") != std::string::npos &&
            s.find("-", s.find_first_of("eE")) != std::string::npos) {
            return s[0] == '-' ? -0.0 : 0.0;  // too small
        }
        return s[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace lintor::text
