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
// for, margins of kPrintMarginMm, one text line under the other. A line
// wider than the page goes on in the next row instead of being cut, and a
// page that is full goes on on a new one.
class QtLinePrinter : public LinePrinter {
public:
    // `installed`: the printer is a real one (its name is asked about);
    // otherwise it writes a PDF file chosen with `chooseFile`, which is given
    // the name to propose.
    QtLinePrinter(QPrinter& printer, bool installed,
                  std::function<QString(const QString&)> chooseFile = {});
    ~QtLinePrinter() override;

    std::string PrinterName() const override;
    bool HasPrinter() const override { return installed_; }
    std::string ChoosePdfFile(const std::string& proposal) override;
    void UsePdfFile(const std::string& path) override;
    bool Begin(const std::string& fontFace, int points, bool landscape) override;
    PageRoom Room() const override;
    bool PrintLine(const std::string& line) override;
    bool NewPage() override;
    bool End() override;
    void Abort() override;

    int pages() const { return pages_; }

private:
    bool drawRow(const QString& text);

    QPrinter& printer_;
    bool installed_;
    std::function<QString(const QString&)> chooseFile_;
    std::unique_ptr<QPainter> painter_;
    int y_ = 0;
    int pages_ = 0;
};

// Prints the pages `pages` lays out for the room of a page, in the
// printout's font and orientation, on `printer`.
bool PrintPages(QPrinter& printer, const PageSource& pages);
// The same into the PDF file `path` (A4).
bool PrintPagesToPdf(const PageSource& pages, const QString& path);

// The save dialog for the PDF file when no printer is installed, opened on
// the proposed name; returns the path as chosen (".pdf" is added and an
// existing file asked about afterwards), "" when cancelled. Replaceable (tests).
extern std::function<QString(QWidget* parent, const QString& proposal)> gPdfSaveDialog;

// PrintAllEvents of the File menu: the event table of `c.state` and its
// settings in words on the default printer, or into a PDF file when there
// is none.
Outcome PrintAllEvents(WindowContext& c);
// The same on `printer`: a real one (`installed`) or a PDF file chosen
// with gPdfSaveDialog. `pages`, when given, receives the pages printed.
Outcome PrintAllEvents(WindowContext& c, QPrinter& printer, bool installed, int* pages = nullptr);

}  // namespace lintor
