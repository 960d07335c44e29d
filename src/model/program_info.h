/*
 * Compile-time program title and version numbers, used for window titles and the version text.
 */
#pragma once

#include <string_view>

namespace lintor {

inline constexpr std::string_view kProgramTitle = "ORVO-7000 Lintor";
inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 3;
inline constexpr int kVersionRevision = 0;  // "A"

}  // namespace lintor
