// The printed event table: its lines of text, built from the event grid, and
// the pages they are laid out on.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "base/operator.h"
#include "base/outcome.h"

namespace lintor {

class GridModel;

// Font and orientation of the printout.
inline constexpr const char* kPrintFontFace = "ＭＳ 明朝";
inline constexpr int kPrintFontPoints = 10;
// Margins on every side of a page, so that a sheet can be punched and filed.
inline constexpr double kPrintMarginMm = 15.0;

// Widths of the first five cells of a table line, in code page 932 columns.
inline constexpr int kPrintCellWidths[5] = {15, 18, 23, 7, 23};
inline constexpr int kPrintRuleLength = 120;
// The column the comment cell starts at (the sum of the widths above).
inline constexpr int kPrintCommentColumn = 15 + 18 + 23 + 7 + 23;
// Lines of the printout before the column header: title, date and time,
// empty, rule, empty, empty.
inline constexpr int kPrintHeadLines = 6;

// The text padded with spaces, or cut, to exactly `width` columns, counting a
// single-byte character of code page 932 as 1 and a double-byte one as 2. A
// wider text is cut after its last whole character that fits; a double-byte
// character that does not fit is replaced by one space.
std::string PadToWidth(const std::string& text, int width);

// Width of a text in code page 932 columns.
int TextColumns(const std::string& text);

// "yyyy/mm/dd hh:nn:ss".
std::string FormatPrintDateTime(const std::tm& when);
// The local time now in that form.
std::string NowPrintDateTime();

// The 69 lines of a printout: title, date and time, an empty line, the rule,
// two empty lines, then grid rows 0 to 62. The grid must be current.
std::vector<std::string> PrintLines(const GridModel& grid, const std::string& dateTime);

// A line split into rows of at most `columns` columns (0: never split); every
// row after the first starts with `indent` spaces. A double-byte character is
// never split, and a row always takes at least one character.
std::vector<std::string> WrapToColumns(const std::string& line, int columns, int indent);

// What a page offers: rows of text and columns per row (0: unbounded).
struct PageRoom {
    int rows = 0;
    int columns = 0;
};

// What heads every page besides the title.
struct PrintHeading {
    std::string fileName;  // the event file; "" for a table not saved to a file
    std::string dateTime;  // the time of printing
};

// Lines that follow the table on pages of their own (the settings in words,
// a commissioning record).
using PrintSection = std::vector<std::string>;

// The title line of page `page` of `pages`: the title, the event file and
// "page/pages" ending at the rule's right end.
std::string PrintTitleLine(const std::string& fileName, int page, int pages);

// The printout laid out on pages. Every page starts with the title line
// (with the file and "n/m"), the date and time, an empty line, the rule and
// two empty lines; table pages go on with the column header and as many
// event rows as fit, each section starts a page of its own. A comment wider
// than the page goes on in the next rows, indented to the comment column,
// and an event's rows stay together on one page.
std::vector<std::vector<std::string>> PrintPages(const GridModel& grid, const PrintHeading& heading,
                                                 const std::vector<PrintSection>& sections,
                                                 PageRoom room);

// Lays out pages for the room of a page (PrintPages with its other
// arguments bound): a printer measures its page, then asks for the pages.
using PageSource = std::function<std::vector<std::vector<std::string>>(PageRoom room)>;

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
    // No printer: asks where the PDF file goes, proposing `proposal`; gives
    // the path chosen, "" when the operator cancels.
    virtual std::string ChoosePdfFile(const std::string& /*proposal*/) { return {}; }
    // The pages go to this PDF file.
    virtual void UsePdfFile(const std::string& /*path*/) {}
    // Starts a document in the given font, landscape when asked.
    virtual bool Begin(const std::string& fontFace, int points, bool landscape) = 0;
    // The room of a page once the document has begun.
    virtual PageRoom Room() const { return {}; }
    // Prints one line on the current page.
    virtual bool PrintLine(const std::string& line) = 0;
    // Starts the next page.
    virtual bool NewPage() = 0;
    // Ends the document.
    virtual bool End() = 0;
    // Gives up a started document after a failure; lines already sent stay.
    virtual void Abort() {}
};

inline constexpr const char* kPrintDone = "印刷完了。";
inline constexpr const char* kPrintFailed = "印刷はキャンセルされたか、または印刷のエラーです。";
inline constexpr const char* kNoPrinterQuestion =
    "プリンタがインストールされていません。PDFファイルに保存します。よろしいですか？";
// Followed by the file's path in front: asked before a PDF file is replaced.
inline constexpr const char* kPdfOverwriteQuestion = " は既に存在します。上書きしますか？";

// The PDF file proposed for a printout of the event file `eventFile`: its
// path with ".pdf" in place of its extension; "" when there is no file.
std::string ProposedPdfName(const std::string& eventFile);
// The path with ".pdf" added unless it already ends so (in any case).
std::string WithPdfExtension(const std::string& path);

// What a printout holds besides the table.
struct PrintJob {
    std::string fileName;                // the event file, "" when not saved
    std::vector<PrintSection> sections;  // pages after the table
    // The time of printing, taken when printing starts (after the question).
    std::function<std::string()> now = NowPrintDateTime;
};

// Asks whether to print on the current printer (No the default; with no
// printer installed, whether to save the pages as a PDF file, which is then
// chosen: the name proposed from the event file, ".pdf" added, and an
// existing file replaced only after a Yes), rebuilds the grid so that it is
// current (`selectedRow` painted selected), prints the pages and shows the
// outcome: succeeded ("印刷完了。"), failed (the failure message) or cancelled
// at a question or the file dialog (nothing shown).
Outcome PrintAllEvents(LinePrinter& printer, Operator& op, GridModel& grid, int selectedRow,
                       const PrintJob& job);

}  // namespace lintor
