// One positioning motion as the graph program designs it: the initial
// setting (rates, ramps, curve) and one accelerating move. It computes the
// velocity and position profile, checks the values against what the
// controller's registers hold and builds the controller's commands through
// the command catalogue; graph/motion_block.h keeps it in the graph
// parameter block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph/motion_block.h"

namespace lintor {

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

}  // namespace lintor
