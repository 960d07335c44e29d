// The motion designer's values: a graph block as a tool or a file may hand
// it over (LoadMotion), and a design made of raw values. Whatever comes, the
// check and the profile stay defined: every figure of the profile is finite;
// a design that passes the check builds its two commands in uppercase
// hexadecimal, and its profile ends at the travel within one pulse (unless
// it is labelled an estimate).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "zivlo/motion_design.h"

using namespace lintor;

namespace {

bool UpperHex(const std::string& s) {
    if (s.empty() || s.size() % 2 != 0) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

void CheckDesign(const MotionDesign& d) {
    const MotionCheck check = CheckMotion(d);
    FUZZ_CHECK(fuzz::IsUtf8(check.message));
    for (const std::string& w : check.warnings) FUZZ_CHECK(fuzz::IsUtf8(w));
    const MotionProfile p = ComputeProfile(d);
    for (double v : {p.startRate, p.peakRate, p.stopRate, p.accelTime, p.cruiseTime, p.decelTime,
                     p.accelPulses, p.cruisePulses, p.decelPulses, p.totalTime(), p.totalPulses()})
        FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(p.totalTime() >= 0);
    for (const ProfilePoint& pt : SampleProfile(p, 16))
        FUZZ_CHECK(std::isfinite(pt.t) && std::isfinite(pt.v) && std::isfinite(pt.x) &&
                   std::isfinite(pt.a));
    const auto cmds = BuildMotionCommands(d);
    FUZZ_CHECK(cmds.has_value() == check.ok());
    if (!check.ok()) return;
    FUZZ_CHECK(UpperHex(cmds->initial) && UpperHex(cmds->move));
    const auto distance = d.distancePulses();
    FUZZ_CHECK(distance.has_value());
    if (!p.estimate && *distance > 0)
        FUZZ_CHECK(std::fabs(p.positionAt(p.totalTime()) - static_cast<double>(*distance)) <= 1.0);
    // The kept design comes back as it went.
    const GraphParams g = StoreMotion(d, GraphParams::Defaults());
    const auto back = LoadMotion(g, d.moveUnit);
    FUZZ_CHECK(back.has_value() && back->travelPulses() == d.travelPulses());
}

template <class T>
T Take(const uint8_t*& data, std::size_t& size) {
    T v{};
    const std::size_t n = size < sizeof v ? size : sizeof v;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // 1. The bytes as a graph block with its travel unit.
    if (size >= kGraphShareSize) {
        const GraphShare share = GraphShare::Unpack(data);
        if (const auto d = LoadMotion(share.Params, share.MoveUnit)) CheckDesign(*d);
    }
    // 2. The bytes as raw design values.
    MotionDesign d;
    const uint8_t flags = Take<uint8_t>(data, size);
    d.curve = flags & 1 ? MotionCurve::SCurve : MotionCurve::Linear;
    d.separateTables = flags & 2;
    d.ccw = flags & 4;
    d.absolute = flags & 8;
    d.startRate = Take<int32_t>(data, size);
    d.topRate = Take<int32_t>(data, size);
    d.stopRate = Take<int32_t>(data, size);
    d.accelPulses = Take<int32_t>(data, size);
    d.decelPulses = Take<int32_t>(data, size);
    d.moveUnit = Take<int32_t>(data, size);
    d.travelAmount = Take<double>(data, size);
    d.startAmount = Take<double>(data, size);
    CheckDesign(d);
    return 0;
}
