/*
 * Converts between ControllerCommand values and their hexadecimal command texts, and reads stored
 * texts field by field. FieldsOf takes the set of fields a kind carries from its catalogue layout,
 * with the override bit and the separate-tables bit adding fields. Format and Parse both walk
 * kSlots in the same order against that set, so a field's place in the text depends only on which
 * earlier slots are present. get and set are the single mapping between field bits and members.
 * CommandText keeps a string_view, so the text it was built from has to outlive it.
 */
#include "commands/controller_command.h"

#include "base/text_util.h"
#include "commands/catalogue.h"

namespace lintor {
namespace {

namespace F = CommandFields;

constexpr int kOverrideBit = 0x04;        // stops and speed changes
constexpr int kSeparateTablesBit = 0x10;  // the initial setting's long form

// Uppercase hexadecimal digits of value, left-padded with "0" to width; only
// the rightmost width digits are kept.
void appendHex(std::string& out, uint32_t value, std::size_t width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Counts i down from width - 1 to 0, so the most significant kept digit comes first; e.g.
    // value 0x1F4 at width 4 shifts by 12, 8, 4, 0 and gives "01F4".
    for (std::size_t i = width; i-- > 0;) out += kDigits[(value >> (4 * i)) & 0xF];
}

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The fields of a layout in the order they follow the code, with widths.
struct Slot {
    unsigned field;
    std::size_t width;
};
// This order is the order fields follow the code in every text; e.g. the long initial setting O
// SSSS DDDD HHHH AAAAAA BBBBBB is Option, Rate, StopRate, HighRate, AccelCount, DecelCount, 26
// characters after count and code.
constexpr Slot kSlots[] = {
    {F::Option, 2},   {F::Range, 4},  {F::Rate, 4},       {F::StopRate, 4},
    {F::HighRate, 4}, {F::Travel, 8}, {F::AccelCount, 6}, {F::DecelCount, 6},
};

// A bit outside the switch gives 0; Format and Parse only pass bits from kSlots.
uint32_t get(const ControllerCommand& c, unsigned field) {
    switch (field) {
        case F::Option:
            return static_cast<uint32_t>(c.option);
        case F::Range:
            return c.range;
        case F::Rate:
            return c.rate;
        case F::StopRate:
            return c.stopRate;
        case F::HighRate:
            return c.highRate;
        case F::Travel:
            return c.travel;
        case F::AccelCount:
            return c.accelCount;
        case F::DecelCount:
            return c.decelCount;
    }
    return 0;
}

// Rate registers and the range keep the low 16 bits of value, which holds every four-digit field
// Parse reads.
void set(ControllerCommand& c, unsigned field, uint32_t value) {
    const auto u16 = static_cast<uint16_t>(value);
    switch (field) {
        case F::Option:
            c.option = static_cast<int>(value);
            break;
        case F::Range:
            c.range = u16;
            break;
        case F::Rate:
            c.rate = u16;
            break;
        case F::StopRate:
            c.stopRate = u16;
            break;
        case F::HighRate:
            c.highRate = u16;
            break;
        case F::Travel:
            c.travel = value;
            break;
        case F::AccelCount:
            c.accelCount = value;
            break;
        case F::DecelCount:
            c.decelCount = value;
            break;
    }
}

}  // namespace

// Example: code 0x81 with option 0x04 gives Option | Travel, so the stop carries its P32; with
// option 0x00 only Option. NoParameter kinds give 0, so their text is just count and code.
std::optional<unsigned> ControllerCommand::FieldsOf(int code, int option) {
    const CommandKind* kind = FindCommandKind(code);
    if (!kind) return std::nullopt;
    // Tested whatever the kind, but only the Stop and SpeedChange layouts use it.
    const bool override = (option & kOverrideBit) != 0;
    switch (kind->layout) {
        case CommandLayout::Stop:
            return F::Option | (override ? F::Travel : 0u);
        case CommandLayout::Move:
            return F::Option | F::Rate | F::Travel;
        case CommandLayout::SingleStep:
        case CommandLayout::PositionRead:
            return F::Option;
        case CommandLayout::Run:
            return F::Option | F::Rate;
        case CommandLayout::SpeedChange:
            return F::Option | F::Rate | (override ? F::Travel : 0u);
        case CommandLayout::PositionSet:
            return F::Option | F::Travel;
        case CommandLayout::Range:
            return F::Option | F::Range;
        case CommandLayout::InitialSetting:
            return F::Option | F::Rate | F::HighRate | F::AccelCount |
                   ((option & kSeparateTablesBit) ? F::StopRate | F::DecelCount : 0u);
        case CommandLayout::NoParameter:
            return 0u;
    }
    return std::nullopt;
}

bool ControllerCommand::ccw() const {
    return (option & 0x40) != 0;
}

std::string ControllerCommand::Format() const {
    const auto fields = FieldsOf(code, option);
    if (!fields) return {};
    std::string body;
    appendHex(body, static_cast<uint32_t>(code), 2);
    for (const Slot& s : kSlots) {
        if (!(*fields & s.field)) continue;
        appendHex(body, get(*this, s.field), s.width);
    }
    std::string text;
    // The count is the number of bytes after the count pair, the code included. Example: code
    // 0x82, option 0x40, rate 0x0190, travel 1000 gives body "82" "40" "0190" "000003E8", 16
    // characters, so the text is "0882400190000003E8".
    appendHex(text, static_cast<uint32_t>(body.size() / 2), 2);
    return text + body;
}

std::optional<ControllerCommand> ControllerCommand::Parse(std::string_view text) {
    // At least count and code, whole pairs only, and a count that fits one byte.
    if (text.size() < 4 || text.size() % 2 != 0 || text.size() / 2 - 1 > 0xFF) return std::nullopt;
    for (char ch : text)
        if (!isUpperHex(ch)) return std::nullopt;
    const CommandText t(text);
    // A length of at least four with every character hexadecimal means the Count and Code fields
    // both have values here.
    if (*t.field(CommandSpans::Count) != text.size() / 2 - 1) return std::nullopt;
    ControllerCommand c;
    c.code = static_cast<int>(*t.field(CommandSpans::Code));
    // Option 0 first, only to learn whether the kind has an option byte; the byte itself then
    // decides the override and long-form fields at the next FieldsOf call. Without an option byte
    // the option stays 0.
    const auto bare = FieldsOf(c.code, 0);
    if (!bare) return std::nullopt;
    if (*bare & F::Option) {
        if (text.size() < 6) return std::nullopt;
        c.option = static_cast<int>(*t.field(CommandSpans::Option));
    }
    // Cannot be nullopt: the code was already accepted above.
    const unsigned fields = *FieldsOf(c.code, c.option);
    // Fields start after count and code; the option slot reads characters 4-5 again, the same
    // value read above, and each present slot moves the cursor on by its width.
    std::size_t at = 4;
    for (const Slot& s : kSlots) {
        if (!(fields & s.field)) continue;
        const auto value = t.field({at, s.width});
        if (!value) return std::nullopt;  // the text ends before the field
        at += s.width;
        set(c, s.field, *value);
    }
    // Characters left over after the layout's last field refuse the text.
    if (at != text.size()) return std::nullopt;
    return c;
}

std::string_view CommandText::chars(CommandSpan s) const {
    // Empty when the span starts at or past the end; otherwise substr clips, so a field cut by the
    // end comes back short.
    if (s.at >= text_.size()) return {};
    return text_.substr(s.at, s.width);
}

std::optional<uint32_t> CommandText::field(CommandSpan s) const {
    // Needs every character of the span: a short text gives nullopt, never a partial value.
    if (text_.size() < s.at + s.width) return std::nullopt;
    return text::hexDigitsValue(text_.substr(s.at, s.width));
}

// Works on the clipped characters from chars, so a short field still gives a value.
uint32_t CommandText::leading(CommandSpan s) const {
    return text::leadingHexValue(chars(s));
}

std::optional<int> CommandText::code() const {
    const auto v = field(CommandSpans::Code);
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

std::optional<int> CommandText::option() const {
    const auto v = field(CommandSpans::Option);
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

std::optional<bool> CommandText::ccw() const {
    const auto o = option();
    return o ? std::optional<bool>((*o & 0x40) != 0) : std::nullopt;
}

// The raw 16-bit register, not a rate; RegisterToRate gives the rate.
std::optional<uint16_t> CommandText::rate() const {
    const auto v = field(CommandSpans::Rate);
    return v ? std::optional<uint16_t>(static_cast<uint16_t>(*v)) : std::nullopt;
}

std::optional<uint32_t> CommandText::travel() const {
    return field(CommandSpans::Travel);
}

}  // namespace lintor
