/*
 * Converts graph parameters to and from a fixed little-endian byte layout. The int parameters are
 * stored as 32-bit words from offset 0, and the doubles as their 64-bit bit patterns from offset
 * 112. GraphShare adds MoveUnit as one more 32-bit word at kGraphParamsSize. Unpacking reads the
 * same offsets, so the caller's buffer must hold the full size.
 */
#include "model/graph_params.h"

#include <bit>
#include <cstring>

namespace lintor {
namespace {

static_assert(std::endian::native == std::endian::little, "little-endian host assumed");

// The lowest byte is written first; for example, 0x11223344 is stored as 44 33 22 11.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}
void put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t get64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

void PackGraphParams(const GraphParams& g, uint8_t* out) {
    for (std::size_t i = 0; i < g.IntParams.size(); ++i)
        put32(out + 4 * i, static_cast<uint32_t>(g.IntParams[i]));
    for (std::size_t i = 0; i < g.RealParams.size(); ++i)
        put64(out + 112 + 8 * i, std::bit_cast<uint64_t>(g.RealParams[i]));
}

GraphParams UnpackGraphParams(const uint8_t* in) {
    GraphParams g;
    for (std::size_t i = 0; i < g.IntParams.size(); ++i)
        g.IntParams[i] = static_cast<int32_t>(get32(in + 4 * i));
    for (std::size_t i = 0; i < g.RealParams.size(); ++i)
        g.RealParams[i] = std::bit_cast<double>(get64(in + 112 + 8 * i));
    return g;
}

std::array<uint8_t, kGraphShareSize> GraphShare::Pack() const {
    // The array is zero-filled, so any byte the packing does not write stays 0.
    std::array<uint8_t, kGraphShareSize> out{};
    PackGraphParams(Params, out.data());
    // MoveUnit sits directly after the parameter block; Unpack reads it from the same offset.
    put32(out.data() + kGraphParamsSize, static_cast<uint32_t>(MoveUnit));
    return out;
}

GraphShare GraphShare::Unpack(const uint8_t* in) {
    GraphShare s;
    s.Params = UnpackGraphParams(in);
    s.MoveUnit = static_cast<int32_t>(get32(in + kGraphParamsSize));
    return s;
}

}  // namespace lintor
