// One positioning motion as the graph program designs it: the initial
// setting (rates, ramps, curve) and one accelerating move. It computes the
// velocity and position profile, checks the values against what the
// controller's registers hold, builds the controller's commands through the
// command catalogue, and keeps itself in the graph parameter block.
//
// Block layout (IntParams / RealParams, see README "The graph parameter
// block"):
//   IntParams[0]  kMotionDesignTag (format tag and version)
//   IntParams[1]  curve: 0 linear, 1 S-shaped
//   IntParams[2]  tables: 0 common, 1 separate acceleration/deceleration
//   IntParams[3]  start rate (pps)          IntParams[4]  top rate (pps)
//   IntParams[5]  stop rate (pps)           IntParams[6]  acceleration pulses
//   IntParams[7]  deceleration pulses       IntParams[8]  direction: 0 CW, 1 CCW
//   IntParams[9]  0 relative travel, 1 absolute target
//   IntParams[10] travel pulses (32 bits; unsigned for relative travel)
//   IntParams[11] MoveUnit the travel amount was entered in
//   IntParams[12] (version 2) start position of an absolute target, pulses
//   IntParams[25] 1: graph event
//   RealParams[0] travel amount in the unit as entered
// Every other element is kept as it came.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/graph_params.h"

namespace lintor {

// "ZV" and format version 2 in IntParams[0] of a designed block (version 2
// adds the start position of an absolute target).
inline constexpr int32_t kMotionDesignTag = 0x5A560002;
inline constexpr int32_t kMotionDesignTagMask = 0x7FFF0000;

enum class MotionCurve : int { Linear = 0, SCurve = 1 };

struct MotionDesign {
    MotionCurve curve = MotionCurve::Linear;
    bool separateTables = false;
    int64_t startRate = 1000;  // pps
    int64_t topRate = 5000;
    int64_t stopRate = 1000;  // separate tables only; else the start rate
    int64_t accelPulses = 2000;
    int64_t decelPulses = 2000;  // separate tables only; else accelPulses
    bool ccw = false;            // relative travel only
    bool absolute = false;
    // Travel as entered, in the unit of moveUnit (mm, revolutions, degrees):
    // relative: a distance >= 0; absolute: a target position.
    double travelAmount = 0;
    // Absolute target only: the position the motion starts from, in the
    // same unit (the plot and the time run from it; the commands do not
    // carry it).
    double startAmount = 0;
    int32_t moveUnit = 1;

    bool operator==(const MotionDesign&) const = default;

    // The rates and ramp the deceleration uses.
    int64_t effectiveStopRate() const { return separateTables ? stopRate : startRate; }
    int64_t effectiveDecelPulses() const { return separateTables ? decelPulses : accelPulses; }
    // Travel (start position) in pulses: the amount's decimal value times the
    // pulses per unit, rounded half to even (0.0075 x 200 = 1.5 gives 2).
    // nullopt when the amount is not finite or beyond kMotionPulseLimit
    // pulses: checked before anything is converted.
    std::optional<int64_t> travelPulses() const;
    std::optional<int64_t> startPulses() const;
    // The distance actually run: the relative travel, or from the start
    // position to the target. nullopt as above.
    std::optional<int64_t> distancePulses() const;
};

// The largest amount in pulses a design converts (far beyond 32 bits, well
// inside 64): larger amounts are out of range before any conversion.
inline constexpr int64_t kMotionPulseLimit = int64_t{1} << 40;
// amount x pulsesPerUnit rounded half to even on the amount's decimal value
// (its shortest exact decimal form); nullopt beyond the limit or not finite.
std::optional<int64_t> DecimalAmountToPulses(double amount, int pulsesPerUnit);

// Pulses per unit of a move unit (low twelve bits, 1 when 0).
int MotionPulsesPerUnit(int32_t moveUnit);
// "mm", "回転", "°", or "パルス" for an unknown unit index.
std::string MotionUnitText(int32_t moveUnit);

// The motion offered for an event that was not designed here: the built-in
// initial setting (1,000 to 5,000 pps over 2,000 pulses, linear, common)
// and a travel of 10 mm, 1 revolution or 90 degrees, lengthened to at least
// 10,000 pulses when the unit is that fine.
MotionDesign DefaultMotion(int32_t moveUnit);

// The velocity / position profile of a design (linear ramps: constant
// acceleration over the ramp's pulses; S-shaped ramps: smoothstep velocity
// over the same time). A travel too short for both ramps gives a
// triangular profile: the ramps meet at reachedRate below the top rate.
struct MotionProfile {
    double startRate = 0, peakRate = 0, stopRate = 0;
    double accelTime = 0, cruiseTime = 0, decelTime = 0;  // seconds
    double accelPulses = 0, cruisePulses = 0, decelPulses = 0;
    MotionCurve curve = MotionCurve::Linear;
    double totalTime() const { return accelTime + cruiseTime + decelTime; }
    double totalPulses() const { return accelPulses + cruisePulses + decelPulses; }
    double reachedRate() const { return peakRate; }
    bool triangular = false;  // the top rate is never reached
    // A triangle is computed exactly: the ramps of the table are cut where
    // they meet (the acceleration stops at the peak, the deceleration enters
    // its own ramp at that rate). estimate: a travel shorter than even the
    // lowest such peak allows (a stop rate above the start rate); the
    // profile then shows that shortest motion and is only an estimate.
    bool estimate = false;
    double accelRampTime = 0;  // the whole acceleration ramp up to the top rate
    double decelRampTime = 0;  // the whole deceleration ramp from the top rate
    double decelRampSkip = 0;  // time of the deceleration ramp above the peak
    double topRate = 0;        // the rate the ramps head for
    // Acceleration (pps/s) at time t.
    double accelerationAt(double t) const;
    // Velocity (pps) and distance run (pulses) at time t (clamped to the motion).
    double velocityAt(double t) const;
    double positionAt(double t) const;
};
MotionProfile ComputeProfile(const MotionDesign& d);

struct ProfilePoint {
    double t, v, x, a;
};
// n + 1 evenly spaced samples from 0 to the end (at least 2 when the
// motion takes time); one point at 0 for a motion without travel.
std::vector<ProfilePoint> SampleProfile(const MotionProfile& p, int n);

// The entries of the window a failed check points at.
enum class MotionField {
    None,
    StartPosition,
    StartRate,
    TopRate,
    StopRate,
    AccelPulses,
    DecelPulses,
    Travel,
};

struct MotionCheck {
    std::string message;  // "" when the design is valid
    MotionField field = MotionField::None;
    // What the operator should know but the controller takes: they never
    // keep OK shut.
    std::vector<std::string> warnings{};
    bool ok() const { return message.empty(); }
};
// The checks, in this order: rates and ramp pulses as the initial setting
// takes them, the top rate above the start / stop rate by at least 128
// register steps, the travel (and start position) in range before any
// conversion, fitting 32 bits in pulses. Warnings: ramps steeper than the
// start / stop rate per pulse, a zero travel, a relative travel that wraps
// the 32-bit position counter, an absolute target (the machine may have no
// origin yet).
MotionCheck CheckMotion(const MotionDesign& d);

// What the rate registers allow around a design: the controller runs
// 8,000,000 / register pps, so most rates run only near what was typed.
struct RateHints {
    double actualTop = 0;  // the top rate the register gives
    // The nearest rates that run exactly as typed, below and above the top
    // rate (0 when there is none in 123..2,000,000).
    int64_t exactBelow = 0, exactAbove = 0;
    // The lowest top rate the start rate allows (128 register steps), and
    // the highest start (stop) rate the top rate allows; 0 when none.
    int64_t minTopRate = 0, maxStartRate = 0;
};
// Hints for rates inside 123..2,000,000 pps (others give zeros).
RateHints RateHintsFor(int64_t startRate, int64_t topRate);

// The mechanics behind the travel unit: motor steps per revolution, full
// or half step, the gear ratio (motor revolutions per output revolution)
// and, for mm, the travel per output revolution (screw lead or pulley
// circumference).
struct TravelMechanics {
    int64_t motorSteps = 200;
    bool halfStep = false;
    double gearRatio = 1;
    double travelPerRevolution = 10;  // mm, for the mm unit only
    // Pulses per output revolution; 0 when a value is not positive.
    double pulsesPerRevolution() const;
    // Pulses per unit of moveUnit's kind (mm, revolution, degree); 0 when
    // not known (a value not positive, or an unknown unit kind).
    double pulsesPerUnit(int32_t moveUnit) const;
};
// Pulses per output revolution the settings' unit alone gives (revolution
// and degree units), else 0 (mm needs the mechanics).
double UnitPulsesPerRevolution(int32_t moveUnit);

struct MotionCommands {
    std::string initial;  // Command1: the initial setting
    std::string move;     // Command2: the accelerating move
};
// The commands of a valid design (nullopt when CheckMotion fails).
std::optional<MotionCommands> BuildMotionCommands(const MotionDesign& d);

// The design kept in a block: base is the block as it came (its other
// elements kept); the graph-event marker is set.
GraphParams StoreMotion(const MotionDesign& d, const GraphParams& base);
// The design a block holds (a graph event made by this design format),
// re-expressed in moveUnit when that differs from the unit it was made in.
std::optional<MotionDesign> LoadMotion(const GraphParams& g, int32_t moveUnit);
// The block of a result: a design marked absolute.
bool IsAbsoluteMotion(const GraphParams& g);

// The design that a pair of commands (an initial setting and an
// accelerating move, as BuildMotionCommands makes them) stands for;
// nullopt for any other pair.
std::optional<MotionDesign> MotionFromCommands(const std::string& initial, const std::string& move,
                                               bool absolute, int32_t moveUnit);

}  // namespace lintor
