// Text conversion between the program's UTF-8 and code page 932, the
// character set of event files and of printed column widths.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lintor {

// The byte that stands for a character code page 932 cannot hold (UTF-8 to
// code page 932), or for a byte sequence that is not valid text (either way).
inline constexpr char kCp932Replacement = '?';

// UTF-8 to code page 932. Every character the code page lacks, and every byte
// that is not part of a valid UTF-8 character, becomes one "?".
std::string Utf8ToCp932(std::string_view utf8);

// Code page 932 to UTF-8. Every byte that does not start a valid code page 932
// character becomes one "?".
std::string Cp932ToUtf8(std::string_view cp932);

// Length in bytes of the UTF-8 character starting at text[pos] (1..4), or 0
// when the bytes there are not a valid UTF-8 character.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos);

// Columns a UTF-8 character takes in code page 932: 1 for a single-byte
// character (ASCII, half-width katakana, and anything written as "?"),
// 2 for a double-byte character.
int Cp932Columns(std::string_view utf8Char);

// A character of a UTF-8 text that would not come back unchanged from
// code page 932 (a character it lacks, or bytes that are not UTF-8).
struct Cp932Misfit {
    std::size_t offset = 0;  // byte offset in the text
    std::string character;   // the character's bytes (one byte for bytes that are not UTF-8)
};

// The first character of a text that saving to an event file would not keep
// (it would be stored as "?"), or nullopt when the whole text is kept. The
// event editor checks a comment with it when a character is typed or pasted.
std::optional<Cp932Misfit> FindNonCp932Char(std::string_view utf8);

// The message for a comment character that cannot be stored.
std::string CommentCharRefusalText(const std::string& character);

}  // namespace lintor
