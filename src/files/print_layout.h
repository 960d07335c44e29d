// The printed event table: its lines of text, built from the event grid.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "base/operator.h"
#include "base/outcome.h"

namespace lintor {

class GridModel;

// Font and orientation of the printout.
inline constexpr const char* kPrintFontFace = "ＭＳ 明朝";
inline constexpr int kPrintFontPoints = 10;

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

// The printer as the printout needs it. Every operation reports failure
// (a cancelled job included) by returning false.
class LinePrinter {
public:
    virtual ~LinePrinter() = default;
    // Name of the current printer.
    virtual std::string PrinterName() const = 0;
    // False when no printer is installed: the pages can then only be saved
    // as a PDF file.
    virtual bool HasPrinter() const { return true; }
    // No printer: asks where the PDF file goes; false when the operator
    // cancels.
    virtual bool ChoosePdfFile() { return false; }
    // Starts a document in the given font, landscape when asked.
    virtual bool Begin(const std::string& fontFace, int points, bool landscape) = 0;
    // Prints one line; new pages follow by themselves.
    virtual bool PrintLine(const std::string& line) = 0;
    // Ends the document.
    virtual bool End() = 0;
    // Gives up a started document after a failure; lines already sent stay.
    virtual void Abort() {}
};

inline constexpr const char* kPrintDone = "印刷完了。";
inline constexpr const char* kPrintFailed = "印刷はキャンセルされたか、または印刷のエラーです。";
inline constexpr const char* kNoPrinterQuestion =
    "プリンタがインストールされていません。PDFファイルに保存します。よろしいですか？";

// Asks whether to print on the current printer (No the default; with no
// printer installed, whether to save the pages as a PDF file, which is then
// chosen), rebuilds the grid so that it is current (`selectedRow` painted
// selected), prints the 69 lines and shows the outcome: succeeded
// ("印刷完了。"), failed (the failure message) or cancelled at the question
// (nothing shown).
Outcome PrintAllEvents(LinePrinter& printer, Operator& op, GridModel& grid, int selectedRow,
                       const std::string& dateTime);

}  // namespace lintor
