// A motion designed in the graph program as both programs keep it in the
// graph parameter block: the design's values, the block's layout, and the
// design an event's initial setting and accelerating move stand for (an
// event acquired from the device is handed to the graph program as that
// design). The designing itself (profiles, checks, commands) is the graph
// program's.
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
