// Text lines to a PDF file for lintor-cli report: landscape A4, the mincho
// face at 10 points, new pages as lines fill a page or on a "\f" line.
// Needs a QGuiApplication (the font database).
#pragma once

#include <string>
#include <vector>

namespace lintor::cli {

inline constexpr const char* kReportFontFace = "IPAMincho";
inline constexpr int kReportFontPoints = 10;

bool WritePdfLines(const std::string& path, const std::vector<std::string>& lines,
                   std::string& error);

}  // namespace lintor::cli
