/*
 * Converts a motion design between decimal travel amounts, whole pulse counts, the graph parameter
 * block and a pair of controller commands. DecimalAmountToPulses turns an amount into pulses from
 * the double's shortest decimal form, and the MotionDesign pulse accessors feed it the move unit's
 * pulses per unit. StoreMotion writes a design into a copy of a block and LoadMotion reads it
 * back, taking the stored real amount only when the unit matches. IsAbsoluteMotion tests the same
 * tag plus the absolute flag without loading, and MotionFromCommands parses an initial setting and
 * an accelerating move back into a design.
 */
#include "graph/motion_block.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "commands/builder.h"
#include "commands/controller_command.h"
#include "commands/conversions.h"

namespace lintor {
namespace {

constexpr int kInitialSettingCode = 0x00;
constexpr int kAcceleratingMoveCode = 0x82;

}  // namespace

int MotionPulsesPerUnit(int32_t moveUnit) {
    // Only the low 16 bits of moveUnit reach PulsesPerUnit.
    return PulsesPerUnit(static_cast<int16_t>(moveUnit));
}

std::optional<int64_t> DecimalAmountToPulses(double amount, int pulsesPerUnit) {
    // Non-finite amounts and a non-positive scale are rejected first, so every later step works on
    // a finite value and a positive multiplier.
    if (!std::isfinite(amount) || pulsesPerUnit <= 0) return std::nullopt;
    // The range first: nothing beyond the limit is converted.
    if (std::fabs(amount) * pulsesPerUnit > static_cast<double>(kMotionPulseLimit))
        return std::nullopt;
    // The shortest decimal form that reads back as the same double: the
    // value as entered (0.0075, not 0.00749999...).
    char text[64];
    // Scientific form of the shortest round-trip text: 0.0075 becomes "7.5e-03", so the mantissa
    // and exponent can be read separately.
    const auto r = std::to_chars(text, text + sizeof text, amount, std::chars_format::scientific);
    if (r.ec != std::errc()) return std::nullopt;
    // The text runs up to r.ptr; the buffer carries no terminating null.
    const std::string_view form(text, static_cast<std::size_t>(r.ptr - text));
    const std::size_t e = form.find('e');
    if (e == std::string_view::npos) return std::nullopt;
    // A shortest form has at most 17 significant digits, so digits times any int multiplier stays
    // far inside 128 bits.
    __int128 digits = 0;
    int fractionDigits = 0;
    bool point = false;
    bool negative = false;
    // Reads the mantissa: the sign, every digit, and how many digits follow the point ("7.5" gives
    // digits 75, fractionDigits 1).
    for (char c : form.substr(0, e)) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            point = true;
        } else {
            digits = digits * 10 + (c - '0');
            if (point) ++fractionDigits;
        }
    }
    int exponent = 0;
    const char* first = form.data() + e + 1;
    if (first < form.data() + form.size() && *first == '+') ++first;  // from_chars takes no '+'
    // from_chars reads the signed exponent; a negative one keeps its '-'.
    if (std::from_chars(first, form.data() + form.size(), exponent).ec != std::errc())
        return std::nullopt;
    // amount = digits x 10^(exponent - fractionDigits)
    int scale = exponent - fractionDigits;
    // Worked case 0.0075 at 200 pulses per unit: exponent -3, fractionDigits 1, scale -4, n = 75 x
    // 200 = 15000.
    __int128 n = digits * pulsesPerUnit;
    if (scale >= 0) {
        while (scale-- > 0) n *= 10;  // bounded by the range check above
    } else if (-scale > 30) {
        n = 0;  // below 1e-13 of a pulse
    } else {
        __int128 divisor = 1;
        while (scale++ < 0) divisor *= 10;
        // Continuing the example: divisor 10^4, q = 1, remainder 5000.
        __int128 q = n / divisor;
        const __int128 twice = 2 * (n % divisor);
        // Half to even: up when the remainder is over half, or exactly half with q odd; 15000 /
        // 10^4 has twice the remainder equal to the divisor and q odd, giving 2.
        if (twice > divisor || (twice == divisor && q % 2 != 0)) ++q;
        n = q;
    }
    // The sign is applied after rounding, so -0.0075 gives -2; the earlier range check keeps the
    // magnitude near 2^40, inside int64.
    return static_cast<int64_t>(negative ? -n : n);
}

std::optional<int64_t> MotionDesign::travelPulses() const {
    return DecimalAmountToPulses(travelAmount, MotionPulsesPerUnit(moveUnit));
}

std::optional<int64_t> MotionDesign::startPulses() const {
    // A relative design starts at 0 without converting, so startAmount plays no part.
    if (!absolute) return 0;
    return DecimalAmountToPulses(startAmount, MotionPulsesPerUnit(moveUnit));
}

std::optional<int64_t> MotionDesign::distancePulses() const {
    const auto travel = travelPulses();
    const auto start = startPulses();
    if (!travel || !start) return std::nullopt;
    // Absolute: the distance from start to target, made positive (start 100, target 40 gives 60);
    // a failed conversion of either amount gives nullopt.
    const int64_t d = absolute ? *travel - *start : *travel;
    return d < 0 ? -d : d;
}

GraphParams StoreMotion(const MotionDesign& d, const GraphParams& base) {
    // The copy keeps every element this function does not write.
    GraphParams g = base;
    auto& i = g.IntParams;
    i[0] = kMotionDesignTag;
    i[1] = static_cast<int32_t>(d.curve);
    i[2] = d.separateTables ? 1 : 0;
    i[3] = static_cast<int32_t>(d.startRate);
    i[4] = static_cast<int32_t>(d.topRate);
    i[5] = static_cast<int32_t>(d.stopRate);
    i[6] = static_cast<int32_t>(d.accelPulses);
    i[7] = static_cast<int32_t>(d.decelPulses);
    i[8] = d.ccw ? 1 : 0;
    i[9] = d.absolute ? 1 : 0;
    // The 32-bit pattern reads back in LoadMotion as unsigned for relative travel (up to
    // 4,294,967,295) and signed for an absolute target; a failed conversion stores 0.
    i[10] = static_cast<int32_t>(static_cast<uint32_t>(d.travelPulses().value_or(0)));
    i[11] = d.moveUnit;
    // Only absolute designs write the start position; a relative one keeps whatever base held at
    // element 12.
    if (d.absolute) i[12] = static_cast<int32_t>(d.startPulses().value_or(0));
    i[25] = 1;
    // The amount as entered, so a reload in the same unit gets it back without pulse rounding.
    g.RealParams[0] = d.travelAmount;
    return g;
}

std::optional<MotionDesign> LoadMotion(const GraphParams& g, int32_t moveUnit) {
    const auto& i = g.IntParams;
    // Beyond the graph-event marker, the tag's high bits must match and the version in the low 16
    // bits be at least 1.
    if (!g.isGraphEvent()) return std::nullopt;
    // This format, any version: later versions only add elements.
    if ((i[0] & kMotionDesignTagMask) != (kMotionDesignTag & kMotionDesignTagMask) ||
        (i[0] & 0xFFFF) < 1)
        return std::nullopt;
    MotionDesign d;
    d.curve = i[1] == 1 ? MotionCurve::SCurve : MotionCurve::Linear;
    d.separateTables = i[2] != 0;
    d.startRate = i[3];
    d.topRate = i[4];
    d.stopRate = i[5];
    d.accelPulses = i[6];
    d.decelPulses = i[7];
    d.ccw = i[8] != 0;
    d.absolute = i[9] != 0;
    d.moveUnit = moveUnit;
    // Signed for an absolute target, unsigned for relative travel, mirroring StoreMotion.
    const int64_t pulses = d.absolute ? static_cast<int64_t>(i[10])
                                      : static_cast<int64_t>(static_cast<uint32_t>(i[10]));
    // Version 2 on: the start position of an absolute target.
    if (d.absolute && (i[0] & 0xFFFF) >= 2)
        d.startAmount = static_cast<double>(i[12]) / MotionPulsesPerUnit(moveUnit);
    // The stored amount is used only in the unit it was made in; otherwise the amount comes from
    // the pulses, e.g. 2000 pulses at 400 pulses per unit gives 5.
    if (i[11] == moveUnit && std::isfinite(g.RealParams[0])) {
        d.travelAmount = g.RealParams[0];
    } else {
        // Entered in another unit: the pulses are what the device runs.
        d.travelAmount = static_cast<double>(pulses) / MotionPulsesPerUnit(moveUnit);
    }
    return d;
}

bool IsAbsoluteMotion(const GraphParams& g) {
    // Unlike LoadMotion this ignores the version bits.
    return g.isGraphEvent() &&
           (g.IntParams[0] & kMotionDesignTagMask) == (kMotionDesignTag & kMotionDesignTagMask) &&
           g.IntParams[9] == 1;
}

std::optional<MotionDesign> MotionFromCommands(const std::string& initial, const std::string& move,
                                               bool absolute, int32_t moveUnit) {
    namespace S = CommandSpans;
    // Both command codes must match before any parsing.
    if (CommandText(initial).code() != kInitialSettingCode ||
        CommandText(move).code() != kAcceleratingMoveCode)
        return std::nullopt;
    // The lengths of the initial setting's two forms and of a move.
    auto ends = [](CommandSpan s) { return s.at + s.width; };
    // Only the lengths ending at the listed command spans are accepted: either form of the initial
    // setting and exactly one move length.
    if (initial.size() != ends(S::AccelCount(false)) && initial.size() != ends(S::DecelCount))
        return std::nullopt;
    if (move.size() != ends(S::Travel)) return std::nullopt;
    const auto unit16 = static_cast<int16_t>(moveUnit);
    CommandDialog init;
    SetParameter(init, initial, unit16, true);
    CommandDialog mv;
    // The final flag is set for the move only when the travel is relative.
    SetParameter(mv, move, unit16, !absolute);
    // The codes are checked again on the parsed forms.
    if (init.form.code != kInitialSettingCode || mv.form.code != kAcceleratingMoveCode)
        return std::nullopt;
    // Parsed decimals are truncated to int64.
    auto number = [](const std::string& s) -> std::optional<int64_t> {
        const auto v = ParseDecimal(s);
        if (!v) return std::nullopt;
        return static_cast<int64_t>(*v);
    };
    MotionDesign d;
    d.moveUnit = moveUnit;
    d.curve = init.form.options[0] == 1 ? MotionCurve::SCurve : MotionCurve::Linear;
    d.separateTables = init.form.options[1] == 1;
    // Slots 0, 1 and 3 always hold start rate, top rate and acceleration pulses; slots 2 and 4 are
    // read only for separate tables, else the stop values copy the start ones.
    const auto start = number(init.form.data[0]), top = number(init.form.data[1]),
               accel = number(init.form.data[3]);
    if (!start || !top || !accel) return std::nullopt;
    d.startRate = *start;
    d.topRate = *top;
    d.accelPulses = *accel;
    d.stopRate = d.startRate;
    d.decelPulses = d.accelPulses;
    if (d.separateTables) {
        const auto stop = number(init.form.data[2]), decel = number(init.form.data[4]);
        if (!stop || !decel) return std::nullopt;
        d.stopRate = *stop;
        d.decelPulses = *decel;
    }
    // Slot 1 of the move holds the pulse count.
    const auto pulses = number(mv.form.data[1]);
    if (!pulses) return std::nullopt;
    d.absolute = absolute;
    // Direction is kept only for relative travel.
    d.ccw = !absolute && mv.form.direction == 1;
    // The amount comes back as pulses over pulses per unit, so an amount that was not a whole
    // number of pulses returns rounded.
    d.travelAmount = static_cast<double>(*pulses) / MotionPulsesPerUnit(moveUnit);
    return d;
}

}  // namespace lintor
