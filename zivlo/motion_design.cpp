/*
 * Designs one positioning motion and turns it into the controller's two commands. ComputeProfile
 * first maps each requested rate to the rate its register actually runs, then derives ramp times,
 * the peak rate and the cruise from the design; velocityAt, positionAt and accelerationAt read
 * that profile piecewise, and SampleProfile calls them on an even grid. CheckMotion runs the
 * catalogue's own checks through InitialForm and MoveForm, then adds register-gap and travel-range
 * checks. BuildMotionCommands builds the strings only after that check passes. No state is shared;
 * every function works only on its arguments.
 */
#include "zivlo/motion_design.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "commands/builder.h"
#include "commands/catalogue.h"
#include "commands/controller_command.h"
#include "commands/conversions.h"

namespace lintor {
namespace {

constexpr int kInitialSettingCode = 0x00;
constexpr int kAcceleratingMoveCode = 0x82;
// The start (or stop) rate register must exceed the top rate register by
// more than this for the controller to take the initial setting.
constexpr int kMinRegisterGap = 127;
// The controller's rate clock: a register r runs 8,000,000 / r pps.
constexpr int64_t kRateClock = 8000000;

// The rate the controller runs for a requested rate (through its register).
double EffectiveRate(int64_t rate) {
    // Out-of-range rates pass through unchanged, so the profile can still be drawn; CheckMotion is
    // what rejects them.
    if (rate < MinRate || rate > MaxRate) return static_cast<double>(rate);
    return static_cast<double>(RegisterToRate(RateToRegister(rate)));
}

// Smoothstep, its integral, derivative and inverse for the S-shaped ramps.
double SmoothStep(double u) {
    // 3u²−2u³ runs from 0 to 1 with zero slope at both ends; u = 0.5 gives 0.5.
    return u * u * (3 - 2 * u);
}
double SmoothStepIntegral(double u) {
    // At u = 1 this gives 0.5, the same as the linear u²/2, so an S ramp and a linear ramp of
    // equal time run the same pulses.
    return u * u * u - u * u * u * u / 2;
}
double SmoothStepSlope(double u) {
    // Peaks at 1.5 at u = 0.5, so an S ramp's steepest acceleration is 1.5 times the linear
    // ramp's.
    return 6 * u * (1 - u);
}
double SmoothStepInverse(double y) {
    y = std::clamp(y, 0.0, 1.0);
    // Closed-form root of the smoothstep cubic on [0, 1]; the clamp keeps asin inside its domain,
    // and y = 0.5 gives asin(0) = 0, so 0.5.
    return 0.5 - std::sin(std::asin(1 - 2 * y) / 3);
}

double Shape(MotionCurve c, double u) {
    return c == MotionCurve::SCurve ? SmoothStep(u) : u;
}
double ShapeIntegral(MotionCurve c, double u) {
    return c == MotionCurve::SCurve ? SmoothStepIntegral(u) : u * u / 2;
}
double ShapeSlope(MotionCurve c, double u) {
    return c == MotionCurve::SCurve ? SmoothStepSlope(u) : 1;
}

// One whole ramp from v0 to v1 lasting t1 seconds: velocity, distance and
// acceleration at time t into it.
double RampVelocity(MotionCurve c, double v0, double v1, double t1, double t) {
    // A ramp of no length jumps straight to its end rate.
    if (t1 <= 0) return v1;
    return v0 + (v1 - v0) * Shape(c, std::clamp(t / t1, 0.0, 1.0));
}
double RampDistance(MotionCurve c, double v0, double v1, double t1, double t) {
    if (t1 <= 0) return 0;
    const double u = std::clamp(t / t1, 0.0, 1.0);
    // v0·t plus the shaped part of the rise. Linear, 1000 to 5000 pps, t1 = 2/3 s, u = 1: 667 +
    // 4000·(2/3)·0.5 = 2000 pulses.
    return v0 * t1 * u + (v1 - v0) * t1 * ShapeIntegral(c, u);
}
double RampAcceleration(MotionCurve c, double v0, double v1, double t1, double t) {
    if (t1 <= 0) return 0;
    // Chain rule on RampVelocity: the slope of the shape times (v1−v0)/t1.
    return (v1 - v0) / t1 * ShapeSlope(c, std::clamp(t / t1, 0.0, 1.0));
}
// The time into a ramp from v0 to v1 lasting t1 at which it runs at v.
double RampTimeAt(MotionCurve c, double v0, double v1, double t1, double v) {
    if (t1 <= 0) return 0;
    // Avoids dividing by zero when the ramp does not change rate.
    if (v1 == v0) return t1;  // the whole ramp runs at that rate
    const double y = (v - v0) / (v1 - v0);
    // y is the fraction of the rate change, so this also serves falling ramps, where v1 is below
    // v0.
    return t1 * (c == MotionCurve::SCurve ? SmoothStepInverse(y) : std::clamp(y, 0.0, 1.0));
}

std::string Decimal(int64_t v) {
    return std::to_string(v);
}

}  // namespace

std::string MotionUnitText(int32_t moveUnit) {
    // Bits 12–15 of moveUnit pick the unit kind; every kind except 0–2 reads as pulses.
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

MotionDesign DefaultMotion(int32_t moveUnit) {
    MotionDesign d;
    d.moveUnit = moveUnit;
    const int ppu = MotionPulsesPerUnit(moveUnit);
    double amount = 10;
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
    // Raises short travels to at least 10,000 pulses. Example: 100 pulses per mm gives 10 × 100 =
    // 1,000, so the amount becomes ceil(100) = 100 mm.
    if (amount * ppu < 10000) amount = std::ceil(10000.0 / ppu);
    d.travelAmount = amount;
    return d;
}

MotionProfile ComputeProfile(const MotionDesign& d) {
    MotionProfile p;
    p.curve = d.curve;
    const double v0 = EffectiveRate(d.startRate);
    const double vs = EffectiveRate(d.effectiveStopRate());
    // Taking the largest of the three keeps the acceleration ramp rising and the deceleration ramp
    // falling.
    const double v1 = std::max({EffectiveRate(d.topRate), v0, vs});
    // At least one pulse per ramp, so the time formulas below never divide by zero.
    const double na = std::max<double>(1, static_cast<double>(d.accelPulses));
    const double nd = std::max<double>(1, static_cast<double>(d.effectiveDecelPulses()));
    const double dist = static_cast<double>(d.distancePulses().value_or(0));
    p.startRate = v0;
    p.stopRate = vs;
    p.topRate = v1;
    // The negated comparisons also catch NaN. A motion that cannot run keeps all times at zero and
    // reports the start rate as its peak.
    if (!(dist > 0) || !(v0 > 0) || !(vs > 0) || !std::isfinite(v1)) {
        p.peakRate = v0;
        return p;
    }
    // The whole ramps: each runs its pulses at its mean rate.
    const double ta = 2 * na / (v0 + v1);
    const double td = 2 * nd / (v1 + vs);
    p.accelRampTime = ta;
    p.decelRampTime = td;
    double peak = v1;
    // Both ramps need na + nd pulses. For example, 2,000 + 2,000 over a travel of 3,000 makes a
    // triangle.
    if (na + nd > dist) {
        // The table is cut where the ramps meet: the acceleration stops at
        // the peak, and the deceleration takes over from the point of its
        // ramp that runs at the same rate. The peak is found by bisection:
        // the distance run grows with it.
        p.triangular = true;
        // Pulses run by a motion peaking at v: the acceleration up to v, plus the part of the
        // deceleration ramp left below v.
        auto runFor = [&](double v) {
            const double up = RampDistance(d.curve, v0, v1, ta, RampTimeAt(d.curve, v0, v1, ta, v));
            const double skip = RampTimeAt(d.curve, v1, vs, td, v);
            return up + nd - RampDistance(d.curve, v1, vs, td, skip);
        };
        // The peak lies between the higher of the two end rates and the top rate.
        double lo = std::max(v0, vs), hi = v1;
        if (d.curve == MotionCurve::Linear) {
            // Constant acceleration: v^2 = v0^2 + 2 a x, in closed form.
            const double aa = (v1 * v1 - v0 * v0) / (2 * na);
            const double ad = (v1 * v1 - vs * vs) / (2 * nd);
            // Solves v0²+2·aa·xa = vs²+2·ad·(dist−xa) for the meeting point. With v0 = vs = 1000,
            // v1 = 5000, na = nd = 2000 and dist = 3000: aa = ad = 6000, xa = 1500, peak =
            // √19,000,000 ≈ 4359 pps.
            double xa =
                (aa + ad) > 0 ? (vs * vs - v0 * v0 + 2 * ad * dist) / (2 * (aa + ad)) : dist / 2;
            xa = std::clamp(xa, 0.0, dist);
            hi = std::clamp(std::sqrt(std::max(0.0, v0 * v0 + 2 * aa * xa)), lo, v1);
        } else if (runFor(lo) >= dist) {
            // Even the lowest peak the two rates allow runs further: the
            // controller's own course is not known here (estimate, below).
            hi = lo;
        } else {
            // At most 200 halvings, stopping when the interval is narrower than 1e-13 of hi; lo
            // stays short of the travel and hi reaches it.
            for (int i = 0; i < 200 && hi - lo > 1e-13 * hi; ++i) {
                const double mid = (lo + hi) / 2;
                (runFor(mid) < dist ? lo : hi) = mid;
            }
        }
        // hi is taken because runFor(hi) is not below the travel.
        peak = hi;
        // A peak the two ramps cannot meet at over this travel (a stop rate
        // above the start rate and a travel too short for it).
        if (std::fabs(runFor(peak) - dist) > 0.5) p.estimate = true;
    }
    p.peakRate = peak;
    // Without a triangle the peak is the top rate, so accelTime equals the whole ramp, the skip is
    // 0 and decelTime is the whole deceleration ramp.
    p.accelTime = RampTimeAt(d.curve, v0, v1, ta, peak);
    p.decelRampSkip = RampTimeAt(d.curve, v1, vs, td, peak);
    p.decelTime = td - p.decelRampSkip;
    p.accelPulses = RampDistance(d.curve, v0, v1, ta, p.accelTime);
    p.decelPulses = nd - RampDistance(d.curve, v1, vs, td, p.decelRampSkip);
    // Uncut ramps take the table's own pulse counts, which avoids floating-point drift from the
    // integrals.
    if (!p.triangular) {
        p.accelPulses = na;
        p.decelPulses = nd;
    } else if (!p.estimate) {
        // Setting this makes the two ramps add up to the exact travel.
        p.decelPulses = dist - p.accelPulses;  // they meet: no cruise at all
    }
    // Clamped so an estimated triangle, whose ramps can exceed the travel, never gets a negative
    // cruise.
    p.cruisePulses = std::max(0.0, dist - p.accelPulses - p.decelPulses);
    p.cruiseTime = p.cruisePulses / peak;
    return p;
}

double MotionProfile::velocityAt(double t) const {
    if (totalTime() <= 0) return 0;
    if (t < 0 || t > totalTime()) return 0;
    // The acceleration curve heads for topRate over its whole ramp time, so it stops at the peak
    // when t reaches accelTime.
    if (t <= accelTime) return RampVelocity(curve, startRate, topRate, accelRampTime, t);
    if (t <= accelTime + cruiseTime) return peakRate;
    // The deceleration is read from decelRampSkip onward, so it starts at the peak rate rather
    // than at topRate.
    return RampVelocity(curve, topRate, stopRate, decelRampTime,
                        decelRampSkip + t - accelTime - cruiseTime);
}

double MotionProfile::positionAt(double t) const {
    if (t <= 0) return 0;
    // At or after the end this is the sum of the three phases, which is the travel unless the
    // profile is an estimate.
    if (t >= totalTime()) return totalPulses();
    if (t <= accelTime) return RampDistance(curve, startRate, topRate, accelRampTime, t);
    if (t <= accelTime + cruiseTime) return accelPulses + peakRate * (t - accelTime);
    const double into = decelRampSkip + t - accelTime - cruiseTime;
    // Subtracting the skipped head of the ramp counts only the distance run since the peak.
    return accelPulses + cruisePulses +
           RampDistance(curve, topRate, stopRate, decelRampTime, into) -
           RampDistance(curve, topRate, stopRate, decelRampTime, decelRampSkip);
}

double MotionProfile::accelerationAt(double t) const {
    if (totalTime() <= 0 || t < 0 || t > totalTime()) return 0;
    if (t <= accelTime) return RampAcceleration(curve, startRate, topRate, accelRampTime, t);
    if (t <= accelTime + cruiseTime) return 0;
    return RampAcceleration(curve, topRate, stopRate, decelRampTime,
                            decelRampSkip + t - accelTime - cruiseTime);
}

std::vector<ProfilePoint> SampleProfile(const MotionProfile& p, int n) {
    std::vector<ProfilePoint> out;
    const double total = p.totalTime();
    if (total <= 0) {
        out.push_back({0, 0, 0, 0});
        return out;
    }
    // n is at least 1, so a motion that takes time gets at least two samples, at 0 and at the end.
    n = std::max(n, 1);
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = total * i / n;
        out.push_back({t, p.velocityAt(t), p.positionAt(t), p.accelerationAt(t)});
    }
    return out;
}

namespace {

CommandForm InitialForm(const MotionDesign& d) {
    CommandForm f;
    f.code = kInitialSettingCode;
    // The order of these data boxes is the one InitialField maps back; change both together.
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
    f.data[1] = Decimal(d.travelPulses().value_or(0));
    // Only relative moves carry a direction; an absolute move always sends 0.
    f.direction = !d.absolute && d.ccw ? 1 : 0;
    return f;
}

// Turns the box the catalogue blames into the designer field to highlight.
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
    // The magnitude is taken in unsigned arithmetic so the most negative value also works. For
    // −1234567 the digits "1234567" get commas before the 2 and the 5, giving -1,234,567.
    const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    const std::string digits = std::to_string(magnitude);
    std::string s = v < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return s;
}

}  // namespace

namespace {

// The catalogue names the stop rate box of the initial setting by the
// command's own word; the designer's box is labelled 停止パルス速度.
std::string InDesignerWords(std::string message, MotionField f) {
    const std::string catalogue = "減速パルス速度";
    if (f != MotionField::StopRate) return message;
    for (std::size_t at = message.find(catalogue); at != std::string::npos;
         at = message.find(catalogue, at))
        message.replace(at, catalogue.size(), "停止パルス速度");
    return message;
}

}  // namespace

MotionCheck CheckMotion(const MotionDesign& d) {
    // 1. What the initial setting takes: rates 123..2,000,000 pps, ramps of
    // 16..16,777,215 pulses (the catalogue's own checks, in the words of the
    // designer's boxes).
    const MakeResult init = MakeCommand(InitialForm(d));
    // The first failure wins and carries the field to focus.
    if (init.failed()) {
        const MotionField f = InitialField(init.focus);
        return {InDesignerWords(init.message, f), f};
    }

    // 2. The top rate well above the start and stop rates.
    const int top = RateToRegister(d.topRate);
    auto gapFails = [&](int64_t slowRate) {
        // A higher rate has a smaller register, so this is slow minus top. At 8,000,000 / r, top
        // 5,000 gives 1,600 and start 1,000 gives 8,000: a gap of 6,400, which passes.
        return RateToRegister(slowRate) - top <= kMinRegisterGap;
    };
    if (gapFails(d.startRate))
        return {
            "高速パルス速度異常。高速パルス速度は起動パルス速度より十分大きくしてください"
            "（速度レジスタの差が128以上必要です）。",
            MotionField::TopRate};
    // The stop rate has its own gap check only when it has its own table.
    if (d.separateTables && gapFails(d.stopRate))
        return {
            "高速パルス速度異常。高速パルス速度は停止パルス速度より十分大きくしてください"
            "（速度レジスタの差が128以上必要です）。",
            MotionField::TopRate};

    // 3. The travel (and the start position) in range before anything is
    // converted, then in 32 bits as pulses.
    const char* travelName = d.absolute ? "目標位置異常。" : "移動量異常。";
    const auto pulses = d.travelPulses();
    // Non-finite amounts are rejected before travelPulses' missing value is read as out of range.
    if (!std::isfinite(d.travelAmount))
        return {std::string(travelName) + "数値と認識できません。", MotionField::Travel};
    if (d.absolute) {
        if (!pulses || *pulses < MinPosition || *pulses > MaxPosition)
            return {std::string(travelName) +
                        "目標位置はパルス数で-2,147,483,648から2,147,483,647の範囲"
                        "（32ビット）に収めてください" +
                        (pulses ? "（現在 " + WithCommas(*pulses) + " パルス）。" : "。"),
                    MotionField::Travel};
        const auto start = d.startPulses();
        if (!std::isfinite(d.startAmount))
            return {"開始位置異常。数値と認識できません。", MotionField::StartPosition};
        if (!start || *start < MinPosition || *start > MaxPosition)
            return {
                "開始位置異常。開始位置はパルス数で-2,147,483,648から2,147,483,647の範囲"
                "（32ビット）に収めてください" +
                    (start ? "（現在 " + WithCommas(*start) + " パルス）。" : std::string("。")),
                MotionField::StartPosition};
    } else {
        if (d.travelAmount < 0)
            return {
                "移動量異常。相対移動の移動量は0以上で指定してください"
                "（向きは回転方向で選びます）。",
                MotionField::Travel};
        if (!pulses || *pulses > MaxTravelPulses)
            return {std::string("移動量異常。移動量はパルス数で4,294,967,295以下（32ビット）に"
                                "収めてください") +
                        (pulses ? "（現在 " + WithCommas(*pulses) + " パルス）。" : "。"),
                    MotionField::Travel};
    }
    const MakeResult move = MakeCommand(MoveForm(d));
    if (move.failed()) {
        std::string message = move.message;
        const std::string catalogue = "パルス数異常。";
        // The catalogue's pulse-count prefix is renamed for the travel; a top-rate error (Data0)
        // keeps its message.
        if (move.focus != CommandBox::Data0 && message.rfind(catalogue, 0) == 0)
            message = travelName + message.substr(catalogue.size());
        return {message,
                move.focus == CommandBox::Data0 ? MotionField::TopRate : MotionField::Travel};
    }

    // Warnings: the controller takes all of these.
    MotionCheck c;
    const double v1 = EffectiveRate(d.topRate);
    // A rise per pulse above the start rate warns. 1,000 to 5,000 pps over 2,000 pulses rises 2
    // pps per pulse, which is fine; over 3 pulses it rises 1,333, which warns.
    if ((v1 - EffectiveRate(d.startRate)) / static_cast<double>(d.accelPulses) >
        EffectiveRate(d.startRate))
        c.warnings.push_back(
            "加速が急です（1パルスで起動パルス速度より大きく速度が上がります）。"
            "脱調するときは加速パルス数を増やすか、起動パルス速度を上げるか、"
            "高速パルス速度を下げてください。");
    // With shared tables the message names the start rate and the acceleration pulses as what to
    // change.
    if ((v1 - EffectiveRate(d.effectiveStopRate())) /
            static_cast<double>(d.effectiveDecelPulses()) >
        EffectiveRate(d.effectiveStopRate()))
        c.warnings.push_back(
            d.separateTables ? "減速が急です（1パルスで停止パルス速度より大きく速度が下がります）。"
                               "脱調するときは減速パルス数を増やすか、停止パルス速度を上げるか、"
                               "高速パルス速度を下げてください。"
                             : "減速が急です（1パルスで起動パルス速度より大きく速度が下がります）。"
                               "脱調するときは加速パルス数を増やすか、起動パルス速度を上げるか、"
                               "高速パルス速度を下げてください。");
    const int64_t distance = d.distancePulses().value_or(0);
    if (distance == 0) c.warnings.push_back("移動量が0です。この動作では軸は動きません。");
    if (!d.absolute && distance > MaxPosition)
        c.warnings.push_back(
            "移動量が2,147,483,647パルスを超えます。位置カウンタ（32ビット）は途中で"
            "一周し、現在位置の符号が反転します。");
    if (d.absolute)
        c.warnings.push_back(
            "絶対位置への移動です。原点復帰をしていない機械では、目標位置は電源投入時の"
            "位置から数えられます。");
    return c;
}

RateHints RateHintsFor(int64_t startRate, int64_t topRate) {
    RateHints h;
    auto inRange = [](int64_t r) { return r >= MinRate && r <= MaxRate; };
    if (inRange(topRate)) {
        const int reg = RateToRegister(topRate);
        h.actualTop = static_cast<double>(kRateClock) / reg;
        // Rates that run exactly: the clock divided by one of its divisors
        // (8,000,000 = 2^9 x 5^6).
        for (int64_t two = 1; two <= 512; two *= 2) {
            for (int64_t five = 1; five <= 15625; five *= 5) {
                const int64_t d = two * five;
                const int64_t r = kRateClock / d;
                if (!inRange(r) || d > 0xFFFF) continue;
                if (r <= topRate && r > h.exactBelow) h.exactBelow = r;
                if (r >= topRate && (h.exactAbove == 0 || r < h.exactAbove)) h.exactAbove = r;
            }
        }
        // The highest start rate whose register is at least 128 above.
        const int64_t want = static_cast<int64_t>(reg) + kMinRegisterGap + 1;
        if (want <= 0xFFFF) {
            int64_t r = kRateClock / want + 1;
            while (r > 0 && RateToRegister(r) < want) --r;
            while (RateToRegister(r + 1) >= want) ++r;
            if (inRange(r)) h.maxStartRate = r;
        }
    }
    if (inRange(startRate)) {
        // The lowest top rate whose register is at least 128 below.
        const int64_t want = static_cast<int64_t>(RateToRegister(startRate)) - kMinRegisterGap - 1;
        if (want >= 1) {
            int64_t r = std::max<int64_t>(1, kRateClock / want - 1);
            while (RateToRegister(r) > want) ++r;
            while (r > 1 && RateToRegister(r - 1) <= want) --r;
            if (inRange(r)) h.minTopRate = r;
        }
    }
    return h;
}

double TravelMechanics::pulsesPerRevolution() const {
    if (motorSteps <= 0 || !(gearRatio > 0) || !std::isfinite(gearRatio)) return 0;
    // For example, 200 steps, half step and a gear ratio of 3 give 1,200 pulses per revolution.
    return static_cast<double>(motorSteps) * (halfStep ? 2 : 1) * gearRatio;
}

double TravelMechanics::pulsesPerUnit(int32_t moveUnit) const {
    const double perRev = pulsesPerRevolution();
    if (perRev <= 0) return 0;
    switch ((static_cast<uint32_t>(moveUnit) & 0xF000) >> 12) {
        case 0:
            // Millimetres divide by the travel per revolution: 1,200 / 10 mm = 120 pulses per mm.
            return travelPerRevolution > 0 && std::isfinite(travelPerRevolution)
                       ? perRev / travelPerRevolution
                       : 0;
        case 1:
            return perRev;
        case 2:
            return perRev / 360;
        default:
            return 0;
    }
}

// Built from the settings' own pulses per unit: revolution units give that value as is, and degree
// units multiply it by 360.
double UnitPulsesPerRevolution(int32_t moveUnit) {
    const int ppu = MotionPulsesPerUnit(moveUnit);
    switch ((static_cast<uint32_t>(moveUnit) & 0xF000) >> 12) {
        case 1:
            return ppu;
        case 2:
            return ppu * 360.0;
        default:
            return 0;
    }
}

std::optional<MotionCommands> BuildMotionCommands(const MotionDesign& d) {
    // The catalogue is run again below. An empty command string also gives nullopt, so the caller
    // never gets half a pair.
    if (!CheckMotion(d).ok()) return std::nullopt;
    MotionCommands c;
    c.initial = MakeCommand(InitialForm(d)).command;
    c.move = MakeCommand(MoveForm(d)).command;
    if (c.initial.empty() || c.move.empty()) return std::nullopt;
    return c;
}

}  // namespace lintor
