// The printed event table: its lines of text, built from the event grid.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace lintor {

class GridModel;

// Widths of the first five cells of a table line, in code page 932 columns.
inline constexpr int kPrintCellWidths[5] = {15, 18, 23, 7, 23};
inline constexpr int kPrintRuleLength = 120;

// The text padded with spaces, or cut, to exactly `width` columns, counting a
// single-byte character of code page 932 as 1 and a double-byte one as 2. A
// wider text is cut after its last whole character that fits; a double-byte
// character that does not fit is replaced by one space.
std::string PadToWidth(const std::string& text, int width);

// "yyyy/mm/dd hh:nn:ss".
std::string FormatPrintDateTime(const std::tm& when);

// The 69 lines of a printout: title, date and time, an empty line, the rule,
// two empty lines, then grid rows 0 to 62. The grid must be current.
std::vector<std::string> PrintLines(const GridModel& grid, const std::string& dateTime);

}  // namespace lintor
