// The motion designer's core: profiles, checks, the commands it builds (and
// the simulated device running them), and the design kept in the block.
#include "zivlo/motion_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "commands/decode.h"
#include "link/link.h"
#include "support/fake_operator.h"
#include "support/fake_transport.h"
#include "support/sim_device.h"
#include "sync/acquisition.h"
#include "sync/registration.h"

namespace lintor {
namespace {

constexpr int32_t kMm100 = 100;            // 100 pulses per mm
constexpr int32_t kRev200 = 0x1000 | 200;  // 200 pulses per revolution (4296)
constexpr int32_t kDeg10 = 0x2000 | 10;    // 10 pulses per degree

// One designed motion with the Command1 text it must build. stop and decel are read only when
// separate is set.
struct MotionCase {
    const char* name;
    MotionCurve curve;
    bool separate;
    int64_t start, top, stop, accel, decel;
    int32_t unit;
    double travel;
    bool ccw, absolute;
    bool triangular;
    const char* initial;  // the expected Command1
};

// Rates here are ones the rate register holds exactly (8,000,000 / rate whole).
const MotionCase kCases[] = {
    {"trapezoid-mm-cw-rel", MotionCurve::Linear, false, 1000, 5000, 1000, 2000, 2000, kMm100, 100,
     false, false, false, "0900001F4006400007D0"},
    {"trapezoid-mm-ccw-rel", MotionCurve::Linear, false, 1000, 5000, 1000, 2000, 2000, kMm100, 100,
     true, false, false, "0900001F4006400007D0"},
    {"triangle-rev-cw-rel", MotionCurve::Linear, false, 500, 8000, 500, 3000, 3000, kRev200, 20,
     false, false, true, "0900003E8003E8000BB8"},
    {"triangle-deg-ccw-abs", MotionCurve::Linear, true, 1000, 10000, 2000, 1000, 4000, kDeg10, -300,
     false, true, true, "0E00101F400FA003200003E8000FA0"},
    {"scurve-deg-cw-rel", MotionCurve::SCurve, false, 800, 4000, 800, 1600, 1600, kDeg10, 720,
     false, false, false, "090008271007D0000640"},
    {"scurve-rev-ccw-rel", MotionCurve::SCurve, true, 1000, 20000, 500, 4000, 8000, kRev200, 1000,
     true, false, false, "0E00181F403E800190000FA0001F40"},
    {"scurve-mm-abs", MotionCurve::SCurve, false, 1000, 5000, 1000, 2000, 2000, kMm100, 250.5,
     false, true, false, "0900081F4006400007D0"},
    {"triangle-scurve-mm-abs", MotionCurve::SCurve, false, 1000, 5000, 1000, 2000, 2000, kMm100, 30,
     false, true, true, "0900081F4006400007D0"},
};

// Builds a MotionDesign from a case. Without separate tables, the stop rate and deceleration
// length mirror the start rate and acceleration length, because one table serves both ramps.
MotionDesign Design(const MotionCase& c) {
    MotionDesign d;
    d.curve = c.curve;
    d.separateTables = c.separate;
    d.startRate = c.start;
    d.topRate = c.top;
    d.stopRate = c.separate ? c.stop : c.start;
    d.accelPulses = c.accel;
    d.decelPulses = c.separate ? c.decel : c.accel;
    d.moveUnit = c.unit;
    d.travelAmount = c.travel;
    d.ccw = c.ccw;
    d.absolute = c.absolute;
    return d;
}

// For each case the check passes and both commands decode to their kinds. The move command's last
// eight hex digits hold the pulse count, and the design survives a trip through the graph block
// and another through the commands.
TEST(MotionDesign, EachMotionBuildsAnInitialSettingAndAnAcceleratingMove) {
    for (const MotionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const MotionDesign d = Design(c);
        ASSERT_TRUE(CheckMotion(d).ok()) << CheckMotion(d).message;
        const auto cmds = BuildMotionCommands(d);
        ASSERT_TRUE(cmds.has_value());
        EXPECT_EQ(cmds->initial, c.initial);
        EXPECT_EQ(CommandToStr(cmds->initial), "初期設定");
        EXPECT_EQ(CommandToStr(cmds->move), "加減速動作");
        ASSERT_EQ(cmds->move.size(), 18u);
        // Option byte: CCW only for a relative travel; rate register of the top rate.
        EXPECT_EQ(cmds->move.substr(4, 2), c.ccw && !c.absolute ? "40" : "00");
        // Pulses are the travel times the unit's pulses per unit, rounded: 100 mm × 100 = 10,000,
        // and −300° × 10 = −3,000.
        const int64_t pulses = std::llround(c.travel * MotionPulsesPerUnit(c.unit));
        // An absolute target keeps its sign in two's complement (−3,000 → FFFFF448). A relative
        // travel writes the magnitude, because the direction is in the option byte.
        const uint32_t bits = static_cast<uint32_t>(c.absolute ? pulses : std::llabs(pulses));
        char expected[9];
        std::snprintf(expected, sizeof expected, "%08X", bits);
        EXPECT_EQ(cmds->move.substr(10), expected);

        const MotionProfile p = ComputeProfile(d);
        EXPECT_EQ(p.triangular, c.triangular);
        // The profile covers the magnitude of the pulses, so a CCW travel or a negative target
        // runs the same distance.
        EXPECT_NEAR(p.totalPulses(), static_cast<double>(std::llabs(pulses)), 1e-6);
        EXPECT_NEAR(p.positionAt(p.totalTime()), p.totalPulses(), 1e-6);
        if (c.triangular) {
            EXPECT_LT(p.reachedRate(), static_cast<double>(c.top));
            EXPECT_EQ(p.cruiseTime, 0.0);
        } else {
            EXPECT_DOUBLE_EQ(p.reachedRate(), static_cast<double>(c.top));
        }
        // The kept design comes back from the block and from the commands.
        const GraphParams g = StoreMotion(d, GraphParams::Defaults());
        EXPECT_TRUE(g.isGraphEvent());
        EXPECT_EQ(LoadMotion(g, c.unit), d);
        EXPECT_EQ(IsAbsoluteMotion(g), c.absolute);
        // The same design is rebuilt from the two command texts given the absolute flag and the
        // unit, so no block is needed to reopen an event.
        EXPECT_EQ(MotionFromCommands(cmds->initial, cmds->move, c.absolute, c.unit), d);
    }
}

TEST(MotionDesign, ProfilesFollowTheirRamps) {
    MotionDesign d;  // 1,000 -> 5,000 pps over 2,000 pulses, 10,000 pulses
    d.travelAmount = 10000;
    MotionProfile p = ComputeProfile(d);
    // With a linear ramp the mean rate is (1,000 + 5,000) / 2 = 3,000 pps, so 2,000 pulses take
    // 0.667 s.
    EXPECT_NEAR(p.accelTime, 2 * 2000.0 / 6000.0, 1e-12);  // the mean rate over the ramp
    // The remaining 10,000 − 2 × 2,000 = 6,000 pulses at 5,000 pps take 1.2 s.
    EXPECT_NEAR(p.cruiseTime, 6000.0 / 5000.0, 1e-12);
    EXPECT_NEAR(p.totalTime(), 2 * 2000.0 / 6000.0 * 2 + 1.2, 1e-12);
    EXPECT_DOUBLE_EQ(p.velocityAt(0), 1000);
    EXPECT_NEAR(p.velocityAt(p.accelTime / 2), 3000, 1e-9);
    EXPECT_NEAR(p.positionAt(p.accelTime), 2000, 1e-9);
    EXPECT_DOUBLE_EQ(p.velocityAt(p.totalTime()), 1000);

    // S-shaped: the same times, slower at first, same speed at mid-ramp.
    d.curve = MotionCurve::SCurve;
    // The S-curve keeps each ramp's duration and its mid-ramp speed but starts more gently, so a
    // quarter of the way in it is slower.
    MotionProfile s = ComputeProfile(d);
    EXPECT_DOUBLE_EQ(s.totalTime(), p.totalTime());
    EXPECT_LT(s.velocityAt(p.accelTime / 4), p.velocityAt(p.accelTime / 4));
    EXPECT_NEAR(s.velocityAt(p.accelTime / 2), 3000, 1e-9);
    EXPECT_NEAR(s.positionAt(s.accelTime), 2000, 1e-9);

    // Positions only ever grow; samples span the motion.
    auto pts = SampleProfile(s, 200);
    // 200 intervals give 201 points, including both ends.
    ASSERT_EQ(pts.size(), 201u);
    for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_GE(pts[i].x, pts[i - 1].x);
    EXPECT_NEAR(pts.back().x, 10000, 1e-6);

    // A short travel: the ramps meet halfway, below the top rate.
    d.curve = MotionCurve::Linear;
    // 2,000 pulses cannot hold two ramps of 2,000 pulses each, so each ramp gets 1,000.
    d.travelAmount = 2000;
    p = ComputeProfile(d);
    EXPECT_TRUE(p.triangular);
    EXPECT_NEAR(p.accelPulses, 1000, 1e-6);
    // The linear ramp's acceleration is (5,000² − 1,000²) / (2 × 2,000) = 6,000 pps², so after
    // 1,000 pulses the rate is √(1,000² + 2 × 6,000 × 1,000) ≈ 3,606 pps.
    EXPECT_NEAR(p.reachedRate(), std::sqrt(1000.0 * 1000 + 2 * (24e6 / 4000) * 1000), 1e-9);

    // No travel: no motion, one point.
    d.travelAmount = 0;
    EXPECT_EQ(ComputeProfile(d).totalTime(), 0);
    EXPECT_EQ(SampleProfile(ComputeProfile(d), 50).size(), 1u);
}

// Each case starts from a passing mm design and spoils one value. The check must name that field,
// its message must begin with the given text, and no commands may be built.
TEST(MotionDesign, ChecksNameTheFirstFaultAndItsEntry) {
    struct Case {
        const char* what;
        void (*change)(MotionDesign&);
        MotionField field;
        const char* message;  // the start of it
    };
    // Travel limits in pulses: 42,949,673 mm × 100 = 4,294,967,300, just past 32 bits, and
    // 21,474,836.48 mm × 100 = 2,147,483,648, just past a signed target. A top rate of 1,016 is
    // above a start of 1,000 yet still refused.
    const Case cases[] = {
        {"start rate too low", [](MotionDesign& d) { d.startRate = 122; }, MotionField::StartRate,
         "起動パルス速度異常。起動パルス速度は123-2000000(pps)の範囲で指定してください。"},
        {"top rate too high", [](MotionDesign& d) { d.topRate = 2000001; }, MotionField::TopRate,
         "高速パルス速度異常。高速パルス速度は123-2000000(pps)の範囲で指定してください。"},
        {"ramp too short", [](MotionDesign& d) { d.accelPulses = 15; }, MotionField::AccelPulses,
         "加速パルス数異常。加速パルス数は16-16777215の範囲で指定してください。"},
        {"stop rate, separate: named as its box is labelled",
         [](MotionDesign& d) { d.separateTables = true, d.stopRate = 0; }, MotionField::StopRate,
         "停止パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。"},
        {"top not above start", [](MotionDesign& d) { d.topRate = 1000; }, MotionField::TopRate,
         "高速パルス速度異常。高速パルス速度は起動パルス速度より十分大きく"},
        {"top too close to start", [](MotionDesign& d) { d.topRate = 1016; }, MotionField::TopRate,
         "高速パルス速度異常。"},
        {"top not above stop", [](MotionDesign& d) { d.separateTables = true, d.stopRate = 4990; },
         MotionField::TopRate, "高速パルス速度異常。高速パルス速度は停止パルス速度より"},
        {"relative travel over 32 bits", [](MotionDesign& d) { d.travelAmount = 42949673; },
         MotionField::Travel, "移動量異常。移動量はパルス数で4,294,967,295以下"},
        {"negative relative travel", [](MotionDesign& d) { d.travelAmount = -1; },
         MotionField::Travel, "移動量異常。相対移動の移動量は0以上"},
        {"absolute target over 31 bits",
         [](MotionDesign& d) { d.absolute = true, d.travelAmount = 21474836.48; },
         MotionField::Travel, "目標位置異常。目標位置はパルス数で"},
        {"start position over 31 bits",
         [](MotionDesign& d) { d.absolute = true, d.startAmount = -21474836.49; },
         MotionField::StartPosition, "開始位置異常。開始位置はパルス数で"},
        {"a finite but huge travel", [](MotionDesign& d) { d.travelAmount = 1e20; },
         MotionField::Travel,
         "移動量異常。移動量はパルス数で4,294,967,295以下（32ビット）に収めて"
         "ください。"},
        {"a huge target", [](MotionDesign& d) { d.absolute = true, d.travelAmount = -1e20; },
         MotionField::Travel, "目標位置異常。目標位置はパルス数で"},
        {"not a number", [](MotionDesign& d) { d.travelAmount = NAN; }, MotionField::Travel,
         "移動量異常。数値と認識できません。"},
    };
    for (const Case& c : cases) {
        MotionDesign d;
        d.moveUnit = kMm100;
        d.travelAmount = 100;
        ASSERT_TRUE(CheckMotion(d).ok());
        c.change(d);
        const MotionCheck r = CheckMotion(d);
        EXPECT_EQ(r.field, c.field) << c.what;
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << c.what << ": " << r.message;
        EXPECT_FALSE(BuildMotionCommands(d).has_value()) << c.what;
    }
    // The travel that does not fit is named with its digits grouped.
    MotionDesign over;
    over.moveUnit = kMm100;
    over.travelAmount = 42949673;
    // The message quotes the pulse count with thousands separators: 42,949,673 × 100 here, and
    // −30,000,000 × 100 below.
    EXPECT_NE(CheckMotion(over).message.find("（現在 4,294,967,300 パルス）"), std::string::npos)
        << CheckMotion(over).message;
    over.absolute = true;
    over.travelAmount = -30000000;
    EXPECT_NE(CheckMotion(over).message.find("（現在 -3,000,000,000 パルス）"), std::string::npos)
        << CheckMotion(over).message;
    // The edges that still fit.
    MotionDesign d;
    // A default design counts one pulse per unit, so these amounts are the exact limits:
    // 4,294,967,295 for a relative travel and −2,147,483,648 for an absolute target.
    d.travelAmount = 4294967295.0;
    EXPECT_TRUE(CheckMotion(d).ok());
    d.absolute = true;
    d.travelAmount = -2147483648.0;
    EXPECT_TRUE(CheckMotion(d).ok());
}

TEST(MotionDesign, BlocksAndDefaults) {
    // A design made in mm comes back in the unit the settings have now.
    MotionDesign d = DefaultMotion(kMm100);
    // At 100 pulses per mm, 100 mm is 10,000 pulses; 50 revolutions at 200 pulses per revolution
    // is also 10,000.
    EXPECT_EQ(d.travelAmount, 100);  // 10 mm would be only 1,000 pulses
    EXPECT_EQ(DefaultMotion(kRev200).travelAmount, 50);
    EXPECT_EQ(DefaultMotion(0x1000 | 4000).travelAmount, 3);
    EXPECT_EQ(DefaultMotion(0x2000 | 1000).travelAmount, 90);
    EXPECT_EQ(MotionUnitText(kDeg10), "°");
    EXPECT_EQ(MotionUnitText(0x3000), "パルス");
    GraphParams base = GraphParams::Defaults();
    base.IntParams[20] = 77;  // a later version's element survives
    // StoreMotion writes only its own elements over the base, so element 20 keeps 77.
    GraphParams g = StoreMotion(d, base);
    EXPECT_EQ(g.IntParams[20], 77);
    EXPECT_EQ(g.RealParams[2], 32.0);
    // The travel goes through pulses: 10,000 pulses at 200 per mm read back as 50 mm.
    auto back = LoadMotion(g, 200);  // now 200 pulses per mm
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->travelPulses(), d.travelPulses());
    EXPECT_EQ(back->travelAmount, 50);
    // A later format version still opens; another tag or no marker does not.
    g.IntParams[0] = kMotionDesignTag + 1;
    EXPECT_TRUE(LoadMotion(g, kMm100).has_value());
    g.IntParams[0] = 12345;
    EXPECT_FALSE(LoadMotion(g, kMm100).has_value());
    g = StoreMotion(d, base);
    g.IntParams[25] = 0;
    EXPECT_FALSE(LoadMotion(g, kMm100).has_value());
    // Default parameters carry no design at all.
    EXPECT_FALSE(LoadMotion(GraphParams::Defaults(), kMm100).has_value());
}

// Registering each designed event to the simulated device, running it, and
// reading it back.
TEST(MotionDesign, TheSimulatedDeviceRunsEveryDesignAndGivesItBack) {
    test::FakeTransport port;
    test::SimDevice sim;
    sim.attach(port);
    Link link(port);
    test::FakeOperator op;
    AppState state;
    // The port is opened and SET is answered once here, because RegistEvent is called directly,
    // without the preamble of RegistAllEvents.
    port.open();
    sim.answer("SET\r\n");
    // Event 62 finds the origin, so that absolute targets may run.
    state.gtypEvents[62].Commands = {"0900001F4006400007D0", "0411000000", "", ""};
    ASSERT_EQ(RegistEvent(link, state, 62), "");

    int n = 1;
    for (const MotionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const MotionDesign d = Design(c);
        const auto cmds = BuildMotionCommands(d);
        ASSERT_TRUE(cmds.has_value());
        // Each case takes the next event number, starting from 1. The block is kept in the record
        // and read back below.
        EventRecord& ev = state.gtypEvents[n];
        ev.Commands = {cmds->initial, cmds->move, "", ""};
        ev.Flags = EventFlags::OverrideRelative | (c.absolute ? EventFlags::PositionAbsolute : 0);
        ev.Graph = StoreMotion(d, GraphParams::Defaults());
        ASSERT_EQ(RegistEvent(link, state, n), "");
        // Running event 62 first returns to the origin, so every motion starts from position 0.
        // The final position is then the case's signed pulse count.
        ASSERT_EQ(RunEvent(link, 62), "");
        ASSERT_EQ(RunEvent(link, n), "");
        const int64_t pulses = d.travelPulses().value();
        const int32_t expected = static_cast<int32_t>(
            c.absolute ? pulses : (c.ccw ? -std::llabs(pulses) : std::llabs(pulses)));
        EXPECT_EQ(sim.device.controller().position, expected);
        ++n;
    }

    const AppState sent = state;
    state.gtypConfig.MoveUnit = 0;
    ASSERT_TRUE(AcquireAllEvents(link, op, state).succeeded())
        << (op.messages.empty() ? "" : op.texts()[0]);
    n = 1;
    for (const MotionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const EventRecord& ev = state.gtypEvents[n];
        EXPECT_EQ(ev.Commands, sent.gtypEvents[n].Commands);
        EXPECT_FALSE(ev.isGraphEvent()) << "the device keeps no block";
        // The acquired commands stand for the same motion.
        const bool absolute = (ev.Flags & EventFlags::PositionAbsolute) != 0;
        EXPECT_EQ(absolute, c.absolute);
        EXPECT_EQ(MotionFromCommands(ev.Commands[0], ev.Commands[1], absolute, c.unit), Design(c));
        ++n;
    }
}

TEST(MotionDesign, TravelRoundsHalfToEvenOnTheDecimalValueAfterARangeCheck) {
    struct Case {
        double amount;
        int ppu;
        std::optional<int64_t> pulses;
    };
    const Case cases[] = {
        {0.0075, 200, 2},    // 1.5 as typed (the binary product is 1.4999...)
        {0.0025, 200, 0},    // 0.5: to even
        {0.0125, 200, 2},    // 2.5: to even
        {0.0175, 200, 4},    // 3.5
        {-0.0075, 200, -2},  // symmetric
        {12.5, 200, 2500},
        {1.0 / 3, 3, 1},
        {4294967295.0, 1, 4294967295},
        {0, 4095, 0},
        {5e-324, 4095, 0},  // the smallest double
        {1e20, 1, std::nullopt},
        {-1e20, 200, std::nullopt},
        {1e300, 1, std::nullopt},
        {INFINITY, 1, std::nullopt},
        {NAN, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalAmountToPulses(c.amount, c.ppu), c.pulses) << c.amount << " x " << c.ppu;
    MotionDesign d;
    d.moveUnit = kRev200;
    d.travelAmount = 0.0075;
    // travelPulses uses the same rounding: 0.0075 rev × 200 = 1.5 → 2.
    EXPECT_EQ(d.travelPulses(), 2);
    // A finite but huge travel loaded from a block is out of range, not a
    // wrapped number.
    GraphParams g = StoreMotion(DefaultMotion(kRev200), GraphParams::Defaults());
    // RealParams[0] holds the travel amount. 1e20 still loads as a design, but it gives no pulse
    // count, fails the travel check and yields an empty profile.
    g.RealParams[0] = 1e20;
    const auto loaded = LoadMotion(g, kRev200);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->travelPulses(), std::nullopt);
    EXPECT_EQ(CheckMotion(*loaded).field, MotionField::Travel);
    EXPECT_EQ(ComputeProfile(*loaded).totalTime(), 0);
}

// Each case leaves a design that passes the check. At least one warning must begin with the given
// text, and the commands must still be built.
TEST(MotionDesign, WarningsNeverKeepTheDesignFromBeingBuilt) {
    struct Case {
        const char* what;
        void (*change)(MotionDesign&);
        const char* warning;  // the start of one of the warnings
    };
    // 21,474,836.48 mm × 100 = 2,147,483,648 pulses fits the 32-bit relative limit but passes the
    // signed position counter. The steep ramp rises (2,000,000 − 200) / 5,000 ≈ 400 pps per pulse,
    // above the 200 pps start rate.
    const Case cases[] = {
        {"zero travel", [](MotionDesign& d) { d.travelAmount = 0; }, "移動量が0です。"},
        {"relative travel wrapping the position counter",
         [](MotionDesign& d) { d.travelAmount = 21474836.48; },
         "移動量が2,147,483,647パルスを超えます"},
        {"absolute target", [](MotionDesign& d) { d.absolute = true; }, "絶対位置への移動です。"},
        {"acceleration steeper than the start rate per pulse",
         [](MotionDesign& d) { d.startRate = 200, d.topRate = 2000000, d.accelPulses = 5000; },
         "加速が急です"},
        {"deceleration steeper than the stop rate per pulse",
         [](MotionDesign& d) {
             // It falls (200,000 − 200) / 100 ≈ 1,998 pps per pulse, above the 200 pps stop rate.
             d.separateTables = true, d.stopRate = 200, d.topRate = 200000, d.decelPulses = 100;
         },
         "減速が急です"},
    };
    for (const Case& c : cases) {
        MotionDesign d;
        d.moveUnit = kMm100;
        d.travelAmount = 100;
        ASSERT_TRUE(CheckMotion(d).warnings.empty()) << c.what;
        c.change(d);
        const MotionCheck r = CheckMotion(d);
        EXPECT_TRUE(r.ok()) << c.what << ": " << r.message;
        bool found = false;
        for (const std::string& w : r.warnings) found = found || w.rfind(c.warning, 0) == 0;
        EXPECT_TRUE(found) << c.what;
        EXPECT_TRUE(BuildMotionCommands(d).has_value()) << c.what;
    }
}

TEST(MotionDesign, AnAbsoluteTargetRunsFromItsStartPosition) {
    MotionDesign d;  // 100 pulses per mm
    d.moveUnit = kMm100;
    d.absolute = true;
    d.travelAmount = 150;  // target 15,000 pulses
    d.startAmount = 50;    // from 5,000: 10,000 pulses run
    EXPECT_EQ(d.distancePulses(), 10000);
    const MotionProfile p = ComputeProfile(d);
    EXPECT_NEAR(p.totalPulses(), 10000, 1e-6);
    d.startAmount = 200;  // backwards, the same distance
    EXPECT_EQ(d.distancePulses(), 5000);
    // The commands carry the target only; the block keeps the start.
    const auto cmds = BuildMotionCommands(d);
    ASSERT_TRUE(cmds.has_value());
    // 0x3A98 is 15,000: the target, not the 10,000-pulse distance.
    EXPECT_EQ(cmds->move.substr(10), "00003A98");
    const GraphParams g = StoreMotion(d, GraphParams::Defaults());
    // The start position is kept in pulses: 200 mm × 100 = 20,000.
    EXPECT_EQ(g.IntParams[12], 20000);
    EXPECT_EQ(LoadMotion(g, kMm100), d);
    // A relative design leaves that element as it came.
    GraphParams base = GraphParams::Defaults();
    base.IntParams[12] = 99;
    d.absolute = false;
    EXPECT_EQ(StoreMotion(d, base).IntParams[12], 99);
}

// For both table layouts, a 4,000-pulse S-curve travel cannot hold ramps of 3,000 + 3,000 or 3,000
// + 5,000 pulses. The profile is therefore a triangle, found exactly rather than estimated.
TEST(MotionDesign, AnSCurveTriangleIsTheTableCutWhereTheRampsMeet) {
    for (bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "separate" : "common");
        MotionDesign d;
        d.curve = MotionCurve::SCurve;
        d.separateTables = separate;
        d.startRate = 1000;
        d.topRate = 8000;
        d.stopRate = separate ? 500 : 1000;
        d.accelPulses = 3000;
        d.decelPulses = separate ? 5000 : 3000;
        d.travelAmount = 4000;  // 1 pulse per unit: the ramps want 6,000 or 8,000
        const MotionProfile p = ComputeProfile(d);
        ASSERT_TRUE(p.triangular);
        EXPECT_FALSE(p.estimate);
        EXPECT_LT(p.peakRate, 8000);
        EXPECT_EQ(p.cruiseTime, 0);
        // The whole travel, with no jump in speed where the ramps meet.
        EXPECT_NEAR(p.positionAt(p.totalTime()), 4000, 0.01);
        const double eps = 1e-9;
        EXPECT_NEAR(p.velocityAt(p.accelTime - eps), p.velocityAt(p.accelTime + eps), 0.01);
        EXPECT_NEAR(p.velocityAt(p.totalTime()), static_cast<double>(d.effectiveStopRate()), 0.01);
        // The acceleration ramp is the table's own, only cut short.
        const MotionProfile whole = [&] {
            MotionDesign w = d;
            w.travelAmount = 100000;
            return ComputeProfile(w);
        }();
        EXPECT_NEAR(p.velocityAt(p.accelTime / 2), whole.velocityAt(p.accelTime / 2), 1e-6);
        if (!separate) {
            EXPECT_NEAR(p.accelPulses, 2000, 0.01) << "symmetric: they meet halfway";
        }
    }
    // A stop rate above the start rate with a travel too short for even the
    // rise to it: only an estimate.
    MotionDesign d;
    d.curve = MotionCurve::SCurve;
    d.separateTables = true;
    d.startRate = 500;
    d.topRate = 8000;
    d.stopRate = 4000;
    d.accelPulses = 10000;
    d.decelPulses = 16;
    d.travelAmount = 100;
    // With the stop rate above the start rate, the motion must at least rise to 4,000 pps, which
    // 100 pulses of a 10,000-pulse ramp cannot reach, so only an estimate is possible.
    EXPECT_TRUE(ComputeProfile(d).estimate);
}

TEST(MotionDesign, RateHintsComeFromTheRegisters) {
    // 6,000 pps: register 1,333 runs 6,001.5 pps; 5,000 and 6,250 run exactly.
    RateHints h = RateHintsFor(1000, 6000);
    EXPECT_NEAR(h.actualTop, 8e6 / 1333, 1e-9);
    EXPECT_EQ(h.exactBelow, 5000);
    EXPECT_EQ(h.exactAbove, 6250);
    // 5,000 is exact, so both bounds are 5,000.
    h = RateHintsFor(1000, 5000);
    EXPECT_EQ(h.exactBelow, 5000);
    EXPECT_EQ(h.exactAbove, 5000);
    // The bounds sit exactly on the register rule the check applies.
    for (int64_t start : {123, 500, 1000, 4000, 20000}) {
        for (int64_t top : {5000, 8000, 60000}) {
            const RateHints r = RateHintsFor(start, top);
            MotionDesign d;
            d.travelAmount = 100000;
            d.startRate = start;
            d.topRate = r.minTopRate;
            ASSERT_GT(r.minTopRate, 0) << start;
            EXPECT_TRUE(CheckMotion(d).ok()) << start << " " << r.minTopRate;
            d.topRate = r.minTopRate - 1;
            EXPECT_EQ(CheckMotion(d).field, MotionField::TopRate) << start;
            ASSERT_GT(r.maxStartRate, 0) << top;
            d.topRate = top;
            d.startRate = r.maxStartRate;
            d.accelPulses = 1000000;  // no steep-ramp warning in the way
            EXPECT_TRUE(CheckMotion(d).ok()) << top << " " << r.maxStartRate;
            d.startRate = r.maxStartRate + 1;
            EXPECT_EQ(CheckMotion(d).field, MotionField::TopRate) << top;
        }
    }
    // When no rate would pass, the bound is 0.
    EXPECT_EQ(RateHintsFor(0, 0).minTopRate, 0);
    EXPECT_EQ(RateHintsFor(1999990, 2000000).minTopRate, 0) << "nothing above is allowed";
}

TEST(MotionDesign, TheMechanicsGiveThePulsesPerUnit) {
    TravelMechanics m;                               // 200 steps, full step, 10 mm lead
    // 200 steps per revolution over a 10 mm lead give 20 pulses per mm.
    EXPECT_DOUBLE_EQ(m.pulsesPerUnit(100), 20);      // mm
    EXPECT_DOUBLE_EQ(m.pulsesPerUnit(0x1000), 200);  // revolutions
    m.halfStep = true;
    m.gearRatio = 3.6;
    // Half step doubles 200 to 400, and the 3.6 ratio gives 1,440 pulses per revolution, which is
    // 4 per degree.
    EXPECT_DOUBLE_EQ(m.pulsesPerUnit(0x2000), 4);  // degrees: 1,440 / 360
    m.travelPerRevolution = 0;
    EXPECT_EQ(m.pulsesPerUnit(0), 0) << "not known";
    m.motorSteps = 0;
    EXPECT_EQ(m.pulsesPerRevolution(), 0);
    // A revolution unit's low bits are already per revolution.
    EXPECT_EQ(UnitPulsesPerRevolution(0x1000 | 200), 200);
    // A degree unit's low bits are per degree: 10 × 360 = 3,600. An mm unit gives 0 here.
    EXPECT_EQ(UnitPulsesPerRevolution(0x2000 | 10), 3600);
    EXPECT_EQ(UnitPulsesPerRevolution(100), 0);
}

}  // namespace
}  // namespace lintor
