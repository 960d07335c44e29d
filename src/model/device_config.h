// The device-wide detailed settings (gtypConfig).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lintor {

// The travel units of MoveUnit's top four bits (0, 1, 2), as the operator
// reads them.
inline constexpr std::array<const char*, 3> kUnitNames = {"mm", "回転", "°"};

// The built-in initial-setting command used wherever DefaultInit is empty.
inline constexpr const char* DefaultInitCommand = "0900001F4006400007D0";

struct DeviceConfig {
    int16_t AutoRun = 0;  // -1 yes, 0 no
    uint8_t AutoRunEvent = 0;
    int16_t RunByEventNo = 0;  // -1 yes, 0 no
    std::string DefaultInit;   // empty = none configured
    int16_t MoveUnit = 0;      // unit index * 4096 + pulses per unit
    uint8_t LimitEnable = 0;   // 8 FLimit, 4 ORG2, 2 ORG1, 1 BLimit; set = disabled
    uint8_t LimitLogic = 0;    // same bits; set = negative logic
    int16_t FullStep = 0;      // -1 yes, 0 no
    int16_t CurrentDown = 0;   // -1 yes, 0 no

    bool operator==(const DeviceConfig&) const = default;

    // Program start and New: all zero/empty except RunByEventNo and CurrentDown.
    static DeviceConfig StartValues() {
        DeviceConfig c;
        c.RunByEventNo = -1;
        c.CurrentDown = -1;
        return c;
    }
    // DefaultInit, or DefaultInitCommand when it is empty.
    std::string initCommand() const {
        return DefaultInit.empty() ? DefaultInitCommand : DefaultInit;
    }
};

}  // namespace lintor
