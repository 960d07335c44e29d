// The graph program's parameter block carried by every event, and the
// 148-byte block shared with the graph program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lintor {

struct GraphParams {
    std::array<int32_t, 28> IntParams{};
    std::array<double, 4> RealParams{};

    // IntParams[25] != 0 marks an event registered through the graph program.
    bool isGraphEvent() const { return IntParams[25] != 0; }
    bool operator==(const GraphParams&) const = default;

    // All IntParams 0, RealParams 1, 1, 32, 64 (acquired empty event,
    // block sent without a selection).
    static GraphParams Defaults() {
        GraphParams g;
        g.RealParams = {1.0, 1.0, 32.0, 64.0};
        return g;
    }
    // All IntParams 0, RealParams 1, 1, 0, 0 (an event stored by the editor).
    static GraphParams EditorDefaults() {
        GraphParams g;
        g.RealParams = {1.0, 1.0, 0.0, 0.0};
        return g;
    }
};

inline constexpr std::size_t kGraphParamsSize = 144;
inline constexpr std::size_t kGraphShareSize = 148;

struct GraphShare {
    GraphParams Params;
    int32_t MoveUnit = 1;

    bool operator==(const GraphShare&) const = default;

    // Little-endian, no gaps: IntParams, RealParams, MoveUnit.
    std::array<uint8_t, kGraphShareSize> Pack() const;
    static GraphShare Unpack(const uint8_t* bytes148);
};

// Little-endian 144-byte form of a GraphParams (event files use it too).
void PackGraphParams(const GraphParams& g, uint8_t* out144);
GraphParams UnpackGraphParams(const uint8_t* in144);

}  // namespace lintor
