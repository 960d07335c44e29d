// Pages of text lines to a PDF file for lintor-cli report: landscape A4 with
// the printout's margins, the mincho face at 10 points. Needs a
// QGuiApplication (the font database).
#pragma once

#include <string>

#include "files/print_layout.h"

namespace lintor::cli {

inline constexpr const char* kReportFontFace = "IPAMincho";
inline constexpr int kReportFontPoints = 10;

bool WritePdfPages(const std::string& path, const PageSource& pages, std::string& error);

}  // namespace lintor::cli
