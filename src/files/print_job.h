// The printout of the event table on a QPrinter: a real printer, or a PDF
// file when no printer is installed. The line printing itself needs no
// window, so that other programs can print the same lines.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/outcome.h"
#include "files/print_layout.h"

class QPainter;
class QPrinter;
class QWidget;

namespace lintor {

struct WindowContext;

// LinePrinter on a QPrinter: the font and orientation the printout asks
// for, one text line under the other, a new page when one is full. A line
// wider than the page goes on in the next line instead of being cut.
class QtLinePrinter : public LinePrinter {
public:
    // `installed`: the printer is a real one (its name is asked about);
    // otherwise it writes a PDF file chosen with `chooseFile`.
    QtLinePrinter(QPrinter& printer, bool installed, std::function<QString()> chooseFile = {});
    ~QtLinePrinter() override;

    std::string PrinterName() const override;
    bool HasPrinter() const override { return installed_; }
    bool ChoosePdfFile() override;
    bool Begin(const std::string& fontFace, int points, bool landscape) override;
    bool PrintLine(const std::string& line) override;
    bool End() override;
    void Abort() override;

    int pages() const { return pages_; }

private:
    bool drawRow(const QString& text);

    QPrinter& printer_;
    bool installed_;
    std::function<QString()> chooseFile_;
    std::unique_ptr<QPainter> painter_;
    int y_ = 0;
    int pages_ = 0;
};

// Prints `lines` in the printout's font and orientation on `printer`.
bool PrintLines(QPrinter& printer, const std::vector<std::string>& lines);
// The same into the PDF file `path`.
bool PrintLinesToPdf(const std::vector<std::string>& lines, const QString& path);

// The save dialog for the PDF file when no printer is installed; returns
// the chosen path, "" when cancelled. Replaceable (tests).
extern std::function<QString(QWidget* parent)> gPdfSaveDialog;

// PrintAllEvents of the File menu: the event table of `c.state` on the
// default printer, or into a PDF file when there is none.
Outcome PrintAllEvents(WindowContext& c);
// The same on `printer`: a real one (`installed`) or a PDF file chosen
// with gPdfSaveDialog. `pages`, when given, receives the pages printed.
Outcome PrintAllEvents(WindowContext& c, QPrinter& printer, bool installed, int* pages = nullptr);

}  // namespace lintor
