/*
 * Designs one positioning motion and turns it into controller commands. ComputeProfile derives
 * phase lengths and times from a design's rates and ramp pulses, velocityAt and positionAt
 * evaluate that profile, and SampleProfile samples it evenly. CheckMotion validates a design
 * through the command catalogue, register gaps, ramp steepness and travel range, and
 * BuildMotionCommands builds the initial setting and accelerating move only after that check
 * passes. InitialForm and MoveForm are shared by check and build, so both see the same values.
 * StoreMotion, LoadMotion and MotionFromCommands keep a design in the graph parameter block and
 * recover it from there or from commands.
 */
#include "graph/motion_design.h"

#include <algorithm>
#include <cmath>

#include "commands/builder.h"
#include "commands/catalogue.h"
#include "commands/conversions.h"

namespace lintor {
namespace {

constexpr int kInitialSettingCode = 0x00;
constexpr int kAcceleratingMoveCode = 0x82;
// The start (or stop) rate register must exceed the top rate register by
// more than this for the controller to take the initial setting.
constexpr int kMinRegisterGap = 127;

// The rate the controller runs for a requested rate (through its register).
double EffectiveRate(int64_t rate) {
    // Outside MinRate..MaxRate the rate is used as given; inside it goes through the register and
    // back, so profiles and ramp checks use the rate actually run.
    if (rate < MinRate || rate > MaxRate) return static_cast<double>(rate);
    return static_cast<double>(RegisterToRate(RateToRegister(rate)));
}

// Smoothstep and its integral for the S-shaped ramps.
double SmoothStep(double u) {
    // 3u^2 - 2u^3: 0 at u = 0, 1 at u = 1, with zero slope at both ends.
    return u * u * (3 - 2 * u);
}
double SmoothStepIntegral(double u) {
    // The integral of SmoothStep from 0 to u; it is 1/2 at u = 1, the same as a linear ramp, so
    // both curves cover equal distance in equal time.
    return u * u * u - u * u * u * u / 2;
}

// Velocity and distance within one ramp from v0 to v1 lasting t1 seconds.
double RampVelocity(MotionCurve c, double v0, double v1, double t1, double t) {
    // A zero-length ramp jumps straight to v1.
    if (t1 <= 0) return v1;
    // Times beyond the ramp clamp to its ends.
    const double u = std::clamp(t / t1, 0.0, 1.0);
    if (c == MotionCurve::SCurve) return v0 + (v1 - v0) * SmoothStep(u);
    return v0 + (v1 - v0) * u;
}
double RampDistance(MotionCurve c, double v0, double v1, double t1, double t) {
    if (t1 <= 0) return 0;
    const double u = std::clamp(t / t1, 0.0, 1.0);
    // v0 over the elapsed time plus the rate gained, scaled by the curve's integral.
    if (c == MotionCurve::SCurve) return v0 * t1 * u + (v1 - v0) * t1 * SmoothStepIntegral(u);
    return v0 * t1 * u + (v1 - v0) * t1 * u * u / 2;
}

std::string Decimal(int64_t v) {
    return std::to_string(v);
}

}  // namespace

int MotionPulsesPerUnit(int32_t moveUnit) {
    return PulsesPerUnit(static_cast<int16_t>(moveUnit));
}

std::string MotionUnitText(int32_t moveUnit) {
    // The unit kind sits in bits 12..15; kinds 3 to 15 all give the pulse text.
    switch ((static_cast<uint32_t>(moveUnit) & 0xF000) >> 12) {
        case 0:
            return "mm";
        case 1:
            return "回転";
        case 2:
            return "°";
        default:
            return "パルス";
    }
}

int64_t MotionDesign::travelPulses() const {
    // The product is taken on the binary value in long double before rounding.
    return RoundHalfEven(static_cast<long double>(travelAmount) * MotionPulsesPerUnit(moveUnit));
}

// Only the travel's magnitude; startAmount does not enter here.
int64_t MotionDesign::distancePulses() const {
    const int64_t p = travelPulses();
    return p < 0 ? -p : p;
}

MotionDesign DefaultMotion(int32_t moveUnit) {
    MotionDesign d;
    d.moveUnit = moveUnit;
    const int ppu = MotionPulsesPerUnit(moveUnit);
    double amount = 10;
    // Kind 1 starts at 1, kind 2 at 90, every other kind at 10.
    switch ((static_cast<uint32_t>(moveUnit) & 0xF000) >> 12) {
        case 1:
            amount = 1;
            break;
        case 2:
            amount = 90;
            break;
        default:
            break;
    }
    // Fine units are lengthened to at least 10,000 pulses: 10 at 200 pulses per unit is 2000, so
    // the amount becomes ceil(10000 / 200) = 50.
    if (amount * ppu < 10000) amount = std::ceil(10000.0 / ppu);
    d.travelAmount = amount;
    return d;
}

MotionProfile ComputeProfile(const MotionDesign& d) {
    MotionProfile p;
    p.curve = d.curve;
    const double v0 = EffectiveRate(d.startRate);
    const double vs = EffectiveRate(d.effectiveStopRate());
    // The top rate is raised to at least both end rates, so neither ramp's acceleration comes out
    // negative.
    const double v1 = std::max({EffectiveRate(d.topRate), v0, vs});
    // At least one pulse per ramp, so the accelerations never divide by zero.
    const double na = std::max<double>(1, static_cast<double>(d.accelPulses));
    const double nd = std::max<double>(1, static_cast<double>(d.effectiveDecelPulses()));
    const double dist = static_cast<double>(d.distancePulses());
    p.startRate = v0;
    p.stopRate = vs;
    // Without travel or with a non-positive end rate all times stay 0: velocityAt then gives 0 and
    // SampleProfile one point.
    if (dist <= 0 || v0 <= 0 || vs <= 0) {
        p.peakRate = v0;
        return p;
    }
    // Constant acceleration in the distance domain: v^2 = v0^2 + 2 a x.
    const double aa = (v1 * v1 - v0 * v0) / (2 * na);
    // With the defaults (1000 to 5000 pps over 2000 pulses) both aa and ad are (25e6 - 1e6) / 4000
    // = 6000.
    const double ad = (v1 * v1 - vs * vs) / (2 * nd);
    double xa = na, xd = nd, peak = v1;
    // The meeting point solves v0^2 + 2 aa xa = vs^2 + 2 ad (dist - xa); defaults with dist 2000
    // give xa = 1000 and a peak of sqrt(13e6), about 3606 pps.
    if (na + nd > dist) {
        // The ramps meet before the top rate.
        p.triangular = true;
        // When aa + ad is 0 (top rate equal to both end rates) the travel is split in half.
        xa = (aa + ad) > 0 ? (vs * vs - v0 * v0 + 2 * ad * dist) / (2 * (aa + ad)) : dist / 2;
        // Very different end rates can put the meeting point outside the travel; the clamp keeps
        // both ramps within it.
        xa = std::clamp(xa, 0.0, dist);
        xd = dist - xa;
        peak = std::sqrt(std::max(0.0, v0 * v0 + 2 * aa * xa));
        // The peak never falls below either end rate.
        peak = std::max(peak, std::max(v0, vs));
    }
    p.peakRate = peak;
    p.accelPulses = xa;
    p.decelPulses = xd;
    p.cruisePulses = std::max(0.0, dist - xa - xd);
    // Every ramp (linear or S-shaped) runs at its mean rate.
    p.accelTime = xa > 0 ? 2 * xa / (v0 + peak) : 0;
    p.decelTime = xd > 0 ? 2 * xd / (peak + vs) : 0;
    // peak is at least v0, which is positive past the early return.
    p.cruiseTime = p.cruisePulses / peak;
    return p;
}

double MotionProfile::velocityAt(double t) const {
    if (totalTime() <= 0) return 0;
    // Outside the motion the velocity is 0.
    if (t < 0 || t > totalTime()) return 0;
    // Phases run acceleration, cruise, deceleration; a time on a boundary belongs to the earlier
    // phase.
    if (t <= accelTime) return RampVelocity(curve, startRate, peakRate, accelTime, t);
    if (t <= accelTime + cruiseTime) return peakRate;
    return RampVelocity(curve, peakRate, stopRate, decelTime, t - accelTime - cruiseTime);
}

double MotionProfile::positionAt(double t) const {
    if (t <= 0) return 0;
    // Clamped: 0 before the start, the whole travel at or after the end.
    if (t >= totalTime()) return totalPulses();
    if (t <= accelTime) return RampDistance(curve, startRate, peakRate, accelTime, t);
    // During the cruise, the acceleration pulses plus the peak rate times the time since the ramp
    // ended.
    if (t <= accelTime + cruiseTime) return accelPulses + peakRate * (t - accelTime);
    return accelPulses + cruisePulses +
           RampDistance(curve, peakRate, stopRate, decelTime, t - accelTime - cruiseTime);
}

std::vector<ProfilePoint> SampleProfile(const MotionProfile& p, int n) {
    std::vector<ProfilePoint> out;
    const double total = p.totalTime();
    if (total <= 0) {
        out.push_back({0, 0, 0});
        return out;
    }
    // n is at least 1, so a motion that takes time gives at least two points, the last at exactly
    // total.
    n = std::max(n, 1);
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = total * i / n;
        out.push_back({t, p.velocityAt(t), p.positionAt(t)});
    }
    return out;
}

namespace {

CommandForm InitialForm(const MotionDesign& d) {
    CommandForm f;
    f.code = kInitialSettingCode;
    // Slots 0..4 hold start, top, stop, accel and decel; the stop values are written even for
    // common tables, and MotionFromCommands reads the same slots.
    f.data[0] = Decimal(d.startRate);
    f.data[1] = Decimal(d.topRate);
    f.data[2] = Decimal(d.stopRate);
    f.data[3] = Decimal(d.accelPulses);
    f.data[4] = Decimal(d.decelPulses);
    f.options[0] = d.curve == MotionCurve::SCurve ? 1 : 0;
    f.options[1] = d.separateTables ? 1 : 0;
    return f;
}

CommandForm MoveForm(const MotionDesign& d) {
    CommandForm f;
    f.code = kAcceleratingMoveCode;
    f.data[0] = Decimal(d.topRate);
    // An absolute target is sent signed, relative travel as its magnitude; direction is set only
    // for relative CCW.
    f.data[1] = Decimal(d.absolute ? d.travelPulses() : d.distancePulses());
    f.direction = !d.absolute && d.ccw ? 1 : 0;
    return f;
}

// Maps the catalogue's failing box to a window field; any box beyond Data0..Data4 gives None.
MotionField InitialField(CommandBox box) {
    switch (box) {
        case CommandBox::Data0:
            return MotionField::StartRate;
        case CommandBox::Data1:
            return MotionField::TopRate;
        case CommandBox::Data2:
            return MotionField::StopRate;
        case CommandBox::Data3:
            return MotionField::AccelPulses;
        case CommandBox::Data4:
            return MotionField::DecelPulses;
        default:
            return MotionField::None;
    }
}

std::string WithCommas(int64_t v) {
    // The magnitude is taken in unsigned arithmetic, so the most negative int64 is negated without
    // overflow.
    const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    const std::string digits = std::to_string(magnitude);
    std::string s = v < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each group of three digits counted from the right: 1234567 gives
        // 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return s;
}

}  // namespace

MotionCheck CheckMotion(const MotionDesign& d) {
    // 1. What the initial setting takes: rates 123..2,000,000 pps, ramps of
    // 16..16,777,215 pulses (the catalogue's own checks and messages).
    const MakeResult init = MakeCommand(InitialForm(d));
    // The catalogue's own message is returned with its box mapped to a field.
    if (init.failed()) return {init.message, InitialField(init.focus)};

    // 2. The top rate well above the start and stop rates.
    const int top = RateToRegister(d.topRate);
    auto gapFails = [&](int64_t slowRate) {
        // The slower rate has the larger register; its register must exceed the top rate's by more
        // than kMinRegisterGap.
        return RateToRegister(slowRate) - top <= kMinRegisterGap;
    };
    if (gapFails(d.startRate))
        return {
            "高速パルス速度異常。高速パルス速度は起動パルス速度より十分大きくしてください"
            "（速度レジスタの差が128以上必要です）。",
            MotionField::TopRate};
    // With common tables the stop rate is the start rate, already checked.
    if (d.separateTables && gapFails(d.stopRate))
        return {
            "高速パルス速度異常。高速パルス速度は停止パルス速度より十分大きくしてください"
            "（速度レジスタの差が128以上必要です）。",
            MotionField::TopRate};

    // 3. Ramps: one pulse may not raise (lower) the rate by more than the
    // start (stop) rate itself.
    const double v1 = EffectiveRate(d.topRate);
    // The rise per pulse may not exceed the start rate: the defaults give 4000 / 2000 = 2 pps, far
    // below 1000.
    if ((v1 - EffectiveRate(d.startRate)) / static_cast<double>(d.accelPulses) >
        EffectiveRate(d.startRate))
        return {
            "加速が急すぎます。加速パルス数を増やすか、起動パルス速度を上げるか、"
            "高速パルス速度を下げてください。",
            MotionField::AccelPulses};
    // With common tables the deceleration uses the acceleration values, so the message and field
    // point at those.
    if ((v1 - EffectiveRate(d.effectiveStopRate())) /
            static_cast<double>(d.effectiveDecelPulses()) >
        EffectiveRate(d.effectiveStopRate()))
        return {d.separateTables
                    ? "減速が急すぎます。減速パルス数を増やすか、停止パルス速度を上げるか、"
                      "高速パルス速度を下げてください。"
                    : "減速が急すぎます。加速パルス数を増やすか、起動パルス速度を上げるか、"
                      "高速パルス速度を下げてください。",
                d.separateTables ? MotionField::DecelPulses : MotionField::AccelPulses};

    // 4. The travel in pulses within 32 bits.
    if (!std::isfinite(d.travelAmount))
        return {"移動量異常。数値と認識できません。", MotionField::Travel};
    // Converted only once the amount is known to be finite.
    const int64_t pulses = d.travelPulses();
    if (d.absolute) {
        // An absolute target must lie in MinPosition..MaxPosition; relative travel in
        // 0..MaxTravelPulses.
        if (pulses < MinPosition || pulses > MaxPosition)
            return {
                "移動量異常。目標位置はパルス数で-2,147,483,648から2,147,483,647の範囲"
                "（32ビット）に収めてください（現在 " +
                    WithCommas(pulses) + " パルス）。",
                MotionField::Travel};
    } else {
        if (pulses < 0)
            return {
                "移動量異常。相対移動の移動量は0以上で指定してください"
                "（向きは回転方向で選びます）。",
                MotionField::Travel};
        if (pulses > MaxTravelPulses)
            return {
                "移動量異常。移動量はパルス数で4,294,967,295以下（32ビット）に収めてください"
                "（現在 " +
                    WithCommas(pulses) + " パルス）。",
                MotionField::Travel};
    }
    // The move is made last; a Data0 failure points at the top rate, which that slot holds, and
    // any other at the travel.
    const MakeResult move = MakeCommand(MoveForm(d));
    if (move.failed())
        return {move.message,
                move.focus == CommandBox::Data0 ? MotionField::TopRate : MotionField::Travel};
    // An empty message makes ok() true.
    return {};
}

std::optional<MotionCommands> BuildMotionCommands(const MotionDesign& d) {
    // The whole check runs first; both forms are then rebuilt, and an empty command still gives
    // nullopt.
    if (!CheckMotion(d).ok()) return std::nullopt;
    MotionCommands c;
    c.initial = MakeCommand(InitialForm(d)).command;
    c.move = MakeCommand(MoveForm(d)).command;
    if (c.initial.empty() || c.move.empty()) return std::nullopt;
    return c;
}

GraphParams StoreMotion(const MotionDesign& d, const GraphParams& base) {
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
    // Absolute designs store the signed target pulses, relative ones the distance; the 32-bit
    // pattern matches LoadMotion's signed or unsigned read.
    i[10] = static_cast<int32_t>(
        static_cast<uint32_t>(d.absolute ? d.travelPulses() : d.distancePulses()));
    i[11] = d.moveUnit;
    // No start position is written here; element 12 keeps base's value.
    i[25] = 1;
    g.RealParams[0] = d.travelAmount;
    return g;
}

std::optional<MotionDesign> LoadMotion(const GraphParams& g, int32_t moveUnit) {
    const auto& i = g.IntParams;
    // The same tag and version test as IsAbsoluteMotion, plus a version of at least 1.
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
    // Signed for an absolute target, unsigned for relative travel.
    const int64_t pulses = d.absolute ? static_cast<int64_t>(i[10])
                                      : static_cast<int64_t>(static_cast<uint32_t>(i[10]));
    // The stored amount is used only in the same unit; otherwise it comes from the pulses the
    // device runs.
    if (i[11] == moveUnit && std::isfinite(g.RealParams[0])) {
        d.travelAmount = g.RealParams[0];
    } else {
        // Entered in another unit: the pulses are what the device runs.
        d.travelAmount = static_cast<double>(pulses) / MotionPulsesPerUnit(moveUnit);
    }
    return d;
}

bool IsAbsoluteMotion(const GraphParams& g) {
    return g.isGraphEvent() &&
           (g.IntParams[0] & kMotionDesignTagMask) == (kMotionDesignTag & kMotionDesignTagMask) &&
           g.IntParams[9] == 1;
}

std::optional<MotionDesign> MotionFromCommands(const std::string& initial, const std::string& move,
                                               bool absolute, int32_t moveUnit) {
    // The code is the hex value of the characters at positions 2 and 3; text shorter than 4, or
    // unreadable hex, gives -1, which matches no code.
    const auto code = [](const std::string& text) -> int {
        if (text.size() < 4) return -1;
        const auto v = HexValue(std::string_view(text).substr(2, 2));
        return v ? static_cast<int>(*v) : -1;
    };
    if (code(initial) != kInitialSettingCode || code(move) != kAcceleratingMoveCode)
        return std::nullopt;
    // Only these exact lengths are accepted: 20 or 30 for the initial setting, 18 for the move.
    if (initial.size() != 20 && initial.size() != 30) return std::nullopt;
    if (move.size() != 18) return std::nullopt;
    const auto unit16 = static_cast<int16_t>(moveUnit);
    CommandDialog init;
    SetParameter(init, initial, unit16, true);
    CommandDialog mv;
    // The final flag is set for the move only when the travel is relative.
    SetParameter(mv, move, unit16, !absolute);
    if (init.form.code != kInitialSettingCode || mv.form.code != kAcceleratingMoveCode)
        return std::nullopt;
    auto number = [](const std::string& s) -> std::optional<int64_t> {
        const auto v = ParseDecimal(s);
        if (!v) return std::nullopt;
        return static_cast<int64_t>(*v);
    };
    MotionDesign d;
    d.moveUnit = moveUnit;
    d.curve = init.form.options[0] == 1 ? MotionCurve::SCurve : MotionCurve::Linear;
    d.separateTables = init.form.options[1] == 1;
    // Slots match InitialForm; slots 2 and 4 are read only for separate tables, else the stop
    // values copy the start ones.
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
    // Slot 1 of the move holds the pulse count MoveForm wrote.
    const auto pulses = number(mv.form.data[1]);
    if (!pulses) return std::nullopt;
    d.absolute = absolute;
    // Direction is kept only for relative travel.
    d.ccw = !absolute && mv.form.direction == 1;
    // The amount comes back as pulses over pulses per unit, so a non-whole pulse amount returns
    // rounded.
    d.travelAmount = static_cast<double>(*pulses) / MotionPulsesPerUnit(moveUnit);
    return d;
}

}  // namespace lintor
