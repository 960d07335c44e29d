// The device's detailed settings in words, one line each, as the settings
// dialog shows them: the last page of a printout and of a commissioning sheet.
#pragma once

#include <string>
#include <vector>

#include "model/device_config.h"

namespace lintor {

// A heading line ("ORVO-7000詳細設定") and one line per setting.
std::vector<std::string> SettingsInWords(const DeviceConfig& config);

}  // namespace lintor
