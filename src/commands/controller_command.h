// One controller command, field by field: the byte layout of the command
// texts (count, code, option byte, rate registers, travel and the other
// parameters of each kind) in one place.
//
// ControllerCommand is a well-formed command: Parse takes only a text the
// controller takes as it is (uppercase hexadecimal pairs, a count pair that
// matches the length, a catalogue code and its kind's layout), and Format
// writes it back exactly, so that Format(Parse(text)) == text.
//
// CommandText reads a stored text as it is, field by field at the places the
// layout gives: texts from events, files and the device may be short or
// damaged, and each reader decides what a missing field means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lintor {

// Where a field of a command text sits: characters [at, at + width),
// counted from 0.
struct CommandSpan {
    std::size_t at;
    std::size_t width;
};

namespace CommandSpans {
inline constexpr CommandSpan Count{0, 2};   // bytes after the count pair
inline constexpr CommandSpan Code{2, 2};    // the command code
inline constexpr CommandSpan Option{4, 2};  // the option byte
// RRRR of moves, runs, origin commands and speed changes; SSSS, the start
// rate of the initial setting.
inline constexpr CommandSpan Rate{6, 4};
inline constexpr CommandSpan Travel{10, 8};         // T32 of a move
inline constexpr CommandSpan Position{6, 8};        // P32 of a stop's override, of 0x43
inline constexpr CommandSpan SpeedPosition{10, 8};  // P32 of a speed change's override
inline constexpr CommandSpan Range{6, 4};           // NNNN of 0x02, 0x03
// The initial setting; separate: the long form with its own deceleration.
inline constexpr CommandSpan StopRate{10, 4};  // DDDD, long form only
constexpr CommandSpan HighRate(bool separate) {
    return {separate ? std::size_t{14} : std::size_t{10}, 4};
}
constexpr CommandSpan AccelCount(bool separate) {
    return {separate ? std::size_t{18} : std::size_t{14}, 6};
}
inline constexpr CommandSpan DecelCount{24, 6};  // long form only
}  // namespace CommandSpans

// The fields a kind's layout carries (besides count and code).
namespace CommandFields {
inline constexpr unsigned Option = 1u << 0;
inline constexpr unsigned Rate = 1u << 1;
inline constexpr unsigned Travel = 1u << 2;  // T32 or P32
inline constexpr unsigned Range = 1u << 3;
inline constexpr unsigned HighRate = 1u << 4;
inline constexpr unsigned AccelCount = 1u << 5;
inline constexpr unsigned StopRate = 1u << 6;
inline constexpr unsigned DecelCount = 1u << 7;
}  // namespace CommandFields

struct ControllerCommand {
    int code = 0;    // 0..255
    int option = 0;  // the option byte, 0..255; 0 for kinds without one
    // Rate registers: RRRR, or the initial setting's start rate SSSS; its
    // stop rate DDDD (long form) and high rate HHHH.
    uint16_t rate = 0;
    uint16_t stopRate = 0;
    uint16_t highRate = 0;
    // The 32 bits of a move's travel pulses (T32) or of a position (P32:
    // override, position set).
    uint32_t travel = 0;
    // The initial setting's pulse counts (24 bits).
    uint32_t accelCount = 0;
    uint32_t decelCount = 0;
    uint16_t range = 0;  // NNNN of 0x02, 0x03

    bool operator==(const ControllerCommand&) const = default;

    // The well-formed command a text holds; nullopt for anything else.
    static std::optional<ControllerCommand> Parse(std::string_view text);
    // The command text, count pair first; the empty text for a code the
    // catalogue does not hold. Fields the layout does not carry are not
    // written.
    std::string Format() const;

    // CommandFields of a code and option byte (the override bit and the long
    // form change the layout); nullopt for a code the catalogue does not hold.
    static std::optional<unsigned> FieldsOf(int code, int option);

    // Direction bit of the option byte: "CCW" when set.
    bool ccw() const;
};

class CommandText {
public:
    explicit CommandText(std::string_view text) : text_(text) {}

    std::size_t size() const { return text_.size(); }
    // The characters of a field, fewer (or none) past the end of the text.
    std::string_view chars(CommandSpan s) const;
    // The field's value when the text holds all its characters and they are
    // hexadecimal digits (either case).
    std::optional<uint32_t> field(CommandSpan s) const;
    // The field's characters read as far as they are hexadecimal digits:
    // 0 when the first is none or the text ends before the field.
    uint32_t leading(CommandSpan s) const;

    std::optional<int> code() const;
    // The code as command names read it (leading digits of characters 3-4).
    int nameCode() const { return static_cast<int>(leading(CommandSpans::Code)); }
    std::optional<int> option() const;
    // Direction bit of the option byte; nullopt without an option byte.
    std::optional<bool> ccw() const;
    std::optional<uint16_t> rate() const;
    std::optional<uint32_t> travel() const;

private:
    std::string_view text_;
};

}  // namespace lintor
