#include "files/print_layout.h"

#include <cstdio>

#include "events/grid_model.h"
#include "files/cp932.h"
#include "model/program_info.h"

namespace lintor {

std::string PadToWidth(const std::string& text, int width) {
    std::string out;
    int used = 0;
    std::size_t pos = 0;
    while (pos < text.size() && used < width) {
        std::size_t len = Utf8CharLength(text, pos);
        std::string_view ch = len == 0 ? std::string_view(text).substr(pos, 1)
                                       : std::string_view(text).substr(pos, len);
        int cols = len == 0 ? 1 : Cp932Columns(ch);
        if (used + cols > width) break;
        out.append(ch);
        used += cols;
        pos += ch.size();
    }
    if (used < width) out.append(static_cast<std::size_t>(width - used), ' ');
    return out;
}

std::string FormatPrintDateTime(const std::tm& t) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::vector<std::string> PrintLines(const GridModel& grid, const std::string& dateTime) {
    std::vector<std::string> lines;
    lines.reserve(6 + GridModel::kRows);
    lines.emplace_back(kProgramTitle);
    lines.push_back(dateTime);
    lines.emplace_back();
    lines.emplace_back(kPrintRuleLength, '-');
    lines.emplace_back();
    lines.emplace_back();
    for (int row = 0; row < GridModel::kRows; ++row) {
        std::string line;
        for (int col = 0; col < 5; ++col)
            line += PadToWidth(grid.cellText(row, col), kPrintCellWidths[col]);
        line += grid.cellText(row, 5);
        lines.push_back(std::move(line));
    }
    return lines;
}

Outcome PrintAllEvents(LinePrinter& printer, Operator& op, GridModel& grid, int selectedRow,
                       const std::string& dateTime) {
    const bool installed = printer.HasPrinter();
    Message question;
    question.text = installed ? printer.PrinterName() + "で印刷します。よろしいですか？"
                              : std::string(kNoPrinterQuestion);
    question.buttons = Buttons::YesNo;
    question.defaultButton = Answer::No;
    if (op.Show(question) != Answer::Yes) return Outcome::Cancelled();
    if (!installed && !printer.ChoosePdfFile()) return Outcome::Cancelled();

    bool ok = printer.Begin(kPrintFontFace, kPrintFontPoints, true);
    bool begun = ok;
    if (ok) {
        grid.ReadAllEvents(selectedRow);
        for (const std::string& line : PrintLines(grid, dateTime)) {
            if (!printer.PrintLine(line)) {
                ok = false;
                break;
            }
        }
    }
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
