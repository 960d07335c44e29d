/*
 * Turns the event grid and extra sections into pages of text and drives a LinePrinter through one
 * printout. Widths are counted in columns through NextChar, so PadToWidth, TextColumns and
 * WrapToColumns measure and cut without splitting a character. PrintLines builds the head and the
 * padded table rows. PrintPages wraps them to the printer's room, flows them into page bodies and
 * puts a numbered head on each. PrintAllEvents asks the operator and picks a PDF file when no
 * printer is installed. It then calls Begin, Room, PrintLine, NewPage and End in that order and
 * aborts on any failure.
 */
#include "files/print_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "events/grid_model.h"
#include "files/cp932.h"
#include "model/program_info.h"

namespace lintor {
namespace {

// The next character of `text` at `pos` and its width in columns; a byte
// that does not start valid UTF-8 counts as one character of one column.
std::string_view NextChar(const std::string& text, std::size_t pos, int& cols) {
    const std::size_t len = Utf8CharLength(text, pos);
    if (len == 0) {
        cols = 1;
        // An invalid byte is passed on alone, so callers move on by one byte and never stall.
        return std::string_view(text).substr(pos, 1);
    }
    const std::string_view ch = std::string_view(text).substr(pos, len);
    cols = Cp932Columns(ch);
    return ch;
}

int LeadingSpaces(const std::string& line) {
    const std::size_t n = line.find_first_not_of(' ');
    // An empty line, or one made only of spaces, counts as 0.
    return static_cast<int>(n == std::string::npos ? 0 : n);
}

}  // namespace

std::string PadToWidth(const std::string& text, int width) {
    std::string out;
    int used = 0;
    std::size_t pos = 0;
    while (pos < text.size() && used < width) {
        int cols = 0;
        const std::string_view ch = NextChar(text, pos, cols);
        // A character that would cross the width is left out, not split. For example, with 4 of 5
        // columns used and a next character of 2 columns, the text stops and one space fills the
        // fifth column.
        if (used + cols > width) break;
        out.append(ch);
        used += cols;
        pos += ch.size();
    }
    if (used < width) out.append(static_cast<std::size_t>(width - used), ' ');
    return out;
}

int TextColumns(const std::string& text) {
    int used = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        int cols = 0;
        pos += NextChar(text, pos, cols).size();
        used += cols;
    }
    return used;
}

std::string FormatPrintDateTime(const std::tm& t) {
    char buf[80];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string NowPrintDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // POSIX localtime_r fills `local` rather than a shared buffer.
    localtime_r(&now, &local);
    return FormatPrintDateTime(local);
}

std::vector<std::string> PrintLines(const GridModel& grid, const std::string& dateTime) {
    std::vector<std::string> lines;
    lines.reserve(kPrintHeadLines + GridModel::kRows);
    // The head is the title, the date and time, a blank line, the rule and two blank lines.
    // PrintPages reads the rule back as lines[3] and rebuilds the title line with page numbers.
    lines.emplace_back(kProgramTitle);
    lines.push_back(dateTime);
    lines.emplace_back();
    lines.emplace_back(kPrintRuleLength, '-');
    lines.emplace_back();
    lines.emplace_back();
    for (int row = 0; row < GridModel::kRows; ++row) {
        std::string line;
        // The first five cells are padded or cut to kPrintCellWidths so the columns line up. The
        // last cell keeps its full length and may be wrapped later.
        for (int col = 0; col < 5; ++col)
            line += PadToWidth(grid.cellText(row, col), kPrintCellWidths[col]);
        line += grid.cellText(row, 5);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> WrapToColumns(const std::string& line, int columns, int indent) {
    // A line that fits, or an unknown room (columns 0 or less), comes back as a single row.
    if (columns <= 0 || TextColumns(line) <= columns) return {line};
    // Clamping leaves each continuation row room for at least one column past the indent.
    indent = std::clamp(indent, 0, columns - 1);
    std::vector<std::string> rows;
    std::string row;
    int used = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        int cols = 0;
        const std::string_view ch = NextChar(line, pos, cols);
        // A break needs something past the indent in the row, so even a character wider than the
        // room is placed. Example: 14 one-column characters with columns 10 and indent 4 give a
        // row of 10, then 4 spaces plus 4 characters.
        if (used + cols > columns && used > indent) {
            rows.push_back(std::move(row));
            row.assign(static_cast<std::size_t>(indent), ' ');
            used = indent;
        }
        row.append(ch);
        used += cols;
        pos += ch.size();
    }
    rows.push_back(std::move(row));
    return rows;
}

std::string PrintTitleLine(const std::string& fileName, int page, int pages) {
    std::string left = std::string(kProgramTitle) + "  " + (fileName.empty() ? "(新規)" : fileName);
    const std::string number = std::to_string(page) + "/" + std::to_string(pages);
    // `number` is ASCII, so its bytes equal its columns. The gap right-aligns it at
    // kPrintRuleLength, with at least two spaces. Example: rule 80, left part 30 and "3/12" give
    // 46 spaces.
    const int gap = kPrintRuleLength - TextColumns(left) - static_cast<int>(number.size());
    return left + std::string(static_cast<std::size_t>(std::max(gap, 2)), ' ') + number;
}

std::vector<std::vector<std::string>> PrintPages(const GridModel& grid, const PrintHeading& heading,
                                                 const std::vector<PrintSection>& sections,
                                                 PageRoom room) {
    const std::vector<std::string> lines = PrintLines(grid, heading.dateTime);
    const std::string& columnHeader = lines[kPrintHeadLines];
    // Blocks of rows that stay on one page: each event row with its
    // continuations, and for a section each of its lines.
    using Block = std::vector<std::string>;
    std::vector<std::vector<std::string>> bodies;  // page contents without the head
    auto flow = [&](const std::vector<Block>& blocks, const Block& top) {
        // bodyRows is the room below the head, but never less than the top lines plus one, so each
        // page takes at least one new row. With no known rows it is 0 and no page breaks happen.
        const int bodyRows =
            room.rows > 0 ? std::max(room.rows - kPrintHeadLines, 1 + static_cast<int>(top.size()))
                          : 0;
        std::vector<std::string> page = top;
        bool any = false;
        for (const Block& b : blocks) {
            for (std::size_t i = 0; i < b.size(); ++i) {
                const bool startsBlock = i == 0;
                const int need = startsBlock ? static_cast<int>(b.size()) : 1;
                const int left = bodyRows - static_cast<int>(page.size());
                // A block that fits on a fresh page is moved there whole.
                const bool moveWhole =
                    startsBlock && need > left && need <= bodyRows - static_cast<int>(top.size());
                // `any` stops an empty first page from being emitted. The check `left < 1` breaks
                // inside a block that has to be split.
                if (bodyRows > 0 && any && (moveWhole || left < 1)) {
                    bodies.push_back(std::move(page));
                    page = top;
                }
                page.push_back(b[i]);
                any = true;
            }
        }
        // Each flow closes its last page, so the table and every section start on a new page. A
        // section with no lines still yields a page with only its head.
        bodies.push_back(std::move(page));
    };

    std::vector<Block> rows;
    for (std::size_t i = kPrintHeadLines + 1; i < lines.size(); ++i)
        rows.push_back(WrapToColumns(lines[i], room.columns, kPrintCommentColumn));
    // The wrapped column header is the top of every table page and is repeated after each break.
    // Event rows continue indented to kPrintCommentColumn.
    flow(rows, WrapToColumns(columnHeader, room.columns, kPrintCommentColumn));
    for (const PrintSection& section : sections) {
        std::vector<Block> blocks;
        for (const std::string& l : section)
            blocks.push_back(WrapToColumns(l, room.columns, LeadingSpaces(l) + 2));
        flow(blocks, {});
    }

    std::vector<std::vector<std::string>> pages;
    // `count` covers table and section pages together, so the numbers run from 1/count to
    // count/count across the whole printout.
    const int count = static_cast<int>(bodies.size());
    for (int n = 0; n < count; ++n) {
        std::vector<std::string> page;
        page.push_back(PrintTitleLine(heading.fileName, n + 1, count));
        page.push_back(heading.dateTime);
        page.emplace_back();
        page.push_back(lines[3]);
        page.emplace_back();
        page.emplace_back();
        for (std::string& l : bodies[n]) page.push_back(std::move(l));
        pages.push_back(std::move(page));
    }
    return pages;
}

std::string ProposedPdfName(const std::string& eventFile) {
    // Without an event file the proposal is empty. Otherwise only the extension changes, so
    // "dir/a.OVX" becomes "dir/a.pdf".
    if (eventFile.empty()) return {};
    std::filesystem::path p(eventFile);
    p.replace_extension(".pdf");
    return p.string();
}

std::string WithPdfExtension(const std::string& path) {
    // The check ignores case on the last four bytes: "A.PDF" is kept, while "a" and "a.pdf.txt"
    // get ".pdf" appended.
    if (path.size() >= 4) {
        std::string tail = path.substr(path.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail == ".pdf") return path;
    }
    return path + ".pdf";
}

namespace {

// The PDF file for a printout when no printer is installed: "" when the
// operator cancels the dialog.
std::string ChoosePdfPath(LinePrinter& printer, Operator& op, const std::string& eventFile) {
    std::string proposal = ProposedPdfName(eventFile);
    for (;;) {
        const std::string chosen = printer.ChoosePdfFile(proposal);
        if (chosen.empty()) return {};
        const std::string path = WithPdfExtension(chosen);
        std::error_code ec;
        // When existence cannot be determined, `ec` is set and exists returns false, so the path
        // is taken without asking.
        if (!std::filesystem::exists(path, ec)) return path;
        Message ask;
        ask.text = path + kPdfOverwriteQuestion;
        ask.buttons = Buttons::YesNo;
        ask.icon = Icon::Question;
        ask.defaultButton = Answer::No;
        if (op.Show(ask) == Answer::Yes) return path;
        proposal = path;  // No: the dialog again, on the same name
    }
}

}  // namespace

Outcome PrintAllEvents(LinePrinter& printer, Operator& op, GridModel& grid, int selectedRow,
                       const PrintJob& job) {
    // HasPrinter decides both the wording of the question and whether a PDF file must be chosen.
    const bool installed = printer.HasPrinter();
    Message question;
    question.text = installed ? printer.PrinterName() + "で印刷します。よろしいですか？"
                              : std::string(kNoPrinterQuestion);
    question.buttons = Buttons::YesNo;
    question.defaultButton = Answer::No;
    // Any answer but Yes (No is the default) cancels without showing a message.
    if (op.Show(question) != Answer::Yes) return Outcome::Cancelled();
    if (!installed) {
        const std::string path = ChoosePdfPath(printer, op, job.fileName);
        if (path.empty()) return Outcome::Cancelled();
        printer.UsePdfFile(path);
    }

    bool ok = printer.Begin(kPrintFontFace, kPrintFontPoints, true);
    // `begun` records whether Begin succeeded, because only a begun job is aborted on failure.
    const bool begun = ok;
    if (ok) {
        grid.ReadAllEvents(selectedRow);
        // When set, job.now replaces the clock. The same date string appears on every page.
        const PrintHeading heading{job.fileName, job.now ? job.now() : NowPrintDateTime()};
        // Pages are laid out for the room Begin set up, so Room must come after Begin.
        const auto pages = PrintPages(grid, heading, job.sections, printer.Room());
        for (std::size_t p = 0; ok && p < pages.size(); ++p) {
            // The first page is already open after Begin. The loops stop at the first failed
            // NewPage or PrintLine.
            if (p > 0 && !printer.NewPage()) ok = false;
            for (std::size_t i = 0; ok && i < pages[p].size(); ++i) {
                if (!printer.PrintLine(pages[p][i])) ok = false;
            }
        }
    }
    // End runs only after every line has printed. Its failure is reported like any other print
    // failure, including the Abort.
    if (ok) ok = printer.End();
    if (!ok) {
        if (begun) printer.Abort();
        op.Show(Info(kPrintFailed));
        return Outcome::Failed(kPrintFailed);
    }
    op.Show(Info(kPrintDone));
    return Outcome::Succeeded(kPrintDone);
}

}  // namespace lintor
