/*
 * Prints the event table through Qt. QtLinePrinter draws text lines on a QPrinter with a QPainter.
 * The window-level PrintAllEvents builds one around the default printer, or around a plain
 * QPrinter whose PDF file is chosen with gPdfSaveDialog, and hands it to the layout-level
 * PrintAllEvents. That function asks the operator, lays out the pages and prints them. Begin must
 * succeed before Room, PrintLine or NewPage do anything. y_ and pages_ hold the position on the
 * current page and the pages started, and drawRow and NewPage share them.
 */
#include "files/print_job.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "events/grid_model.h"
#include "model/program_info.h"
#include "sync/settings_words.h"
#include "ui/ui_setup.h"
#include "ui/window_registry.h"

namespace lintor {

// Tests can replace this. The window-level PrintAllEvents checks it before calling, so an empty
// one counts as a cancelled dialog and the printout ends as Cancelled.
std::function<QString(QWidget*, const QString&)> gPdfSaveDialog = [](QWidget* parent,
                                                                     const QString& proposal) {
    // ".pdf" is added afterwards and an existing file asked about then, so
    // that the question names the file that would really be replaced.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("PDFファイルに保存"), proposal,
                                        QStringLiteral("PDFファイル(*.pdf)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
};

QtLinePrinter::QtLinePrinter(QPrinter& printer, bool installed,
                             std::function<QString(const QString&)> chooseFile)
    : printer_(printer), installed_(installed), chooseFile_(std::move(chooseFile)) {}

QtLinePrinter::~QtLinePrinter() {
    // A job still open after Begin is ended here when the object goes away.
    if (painter_ && painter_->isActive()) painter_->end();
}

std::string QtLinePrinter::PrinterName() const {
    return installed_ ? fromQt(printer_.printerName()) : "";
}

std::string QtLinePrinter::ChoosePdfFile(const std::string& proposal) {
    return chooseFile_ ? fromQt(chooseFile_(toQt(proposal))) : std::string();
}

void QtLinePrinter::UsePdfFile(const std::string& path) {
    // PrintAllEvents calls this before Begin, so the painter opened there writes into `path`.
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(toQt(path));
}

bool QtLinePrinter::Begin(const std::string& fontFace, int points, bool landscape) {
    MapJapaneseFonts();
    printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer_.setPageMargins(
        QMarginsF(kPrintMarginMm, kPrintMarginMm, kPrintMarginMm, kPrintMarginMm),
        QPageLayout::Millimeter);
    // Orientation and margins are set before the painter begins, so they apply to the viewport
    // that Room and drawRow measure.
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) return false;
    QFont font(toQt(fontFace));
    font.setPointSize(points);
    font.setKerning(false);
    painter_->setFont(font);
    y_ = 0;
    pages_ = 1;
    return true;
}

PageRoom QtLinePrinter::Room() const {
    // Without an active painter there is nothing to measure, and the default PageRoom is returned.
    if (!painter_ || !painter_->isActive()) return {};
    const QFontMetrics fm = painter_->fontMetrics();
    const QRect page = painter_->viewport();
    // Rows: the last one needs its height, the others their spacing.
    const int rows = 1 + std::max(0, (page.height() - fm.height()) / std::max(1, fm.lineSpacing()));
    // One column is a half-width character of the fixed-pitch face.
    const int columns = page.width() / std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
    // Example: viewport height 1000, font height 40 and line spacing 45 give 1 + 960/45 = 22 rows.
    // The last row starts at 945 and ends at 985. drawRow breaks on the same arithmetic, so 22
    // laid-out rows never trigger its own page break.
    return {rows, columns};
}

bool QtLinePrinter::NewPage() {
    if (!painter_ || !painter_->isActive() || !printer_.newPage()) return false;
    ++pages_;
    y_ = 0;
    return true;
}

bool QtLinePrinter::drawRow(const QString& text) {
    const QFontMetrics fm = painter_->fontMetrics();
    const int pageHeight = painter_->viewport().height();
    // The first row of a page is drawn even when it is taller than the page, so a huge font cannot
    // cause an endless run of new pages.
    if (y_ > 0 && y_ + fm.height() > pageHeight) {
        if (!printer_.newPage()) return false;
        ++pages_;
        y_ = 0;
    }
    painter_->drawText(0, y_ + fm.ascent(), text);
    y_ += fm.lineSpacing();
    return true;
}

bool QtLinePrinter::PrintLine(const std::string& line) {
    if (!painter_ || !painter_->isActive()) return false;
    const QFontMetrics fm = painter_->fontMetrics();
    const int pageWidth = painter_->viewport().width();
    QString rest = toQt(line);
    // A line wider than the page goes on in the next row: nothing is cut.
    while (fm.horizontalAdvance(rest) > pageWidth) {
        qsizetype fit = 0;
        for (qsizetype i = 1; i <= rest.size(); ++i) {
            // Cut positions that fall on a low surrogate are skipped, so a character outside the
            // BMP is never split.
            if (i < rest.size() && rest.at(i).isLowSurrogate()) continue;
            if (fm.horizontalAdvance(rest.left(i)) > pageWidth) break;
            fit = i;
        }
        // A first character wider than the page still takes a row of its own (one unit, or a whole
        // surrogate pair), so `rest` always shrinks and the loop ends.
        if (fit == 0) fit = rest.at(0).isHighSurrogate() && rest.size() > 1 ? 2 : 1;
        if (!drawRow(rest.left(fit))) return false;
        rest = rest.mid(fit);
    }
    return drawRow(rest);
}

bool QtLinePrinter::End() {
    if (!painter_) return false;
    return painter_->end();
}

void QtLinePrinter::Abort() {
    printer_.abort();
    if (painter_ && painter_->isActive()) painter_->end();
}

bool PrintPages(QPrinter& printer, const PageSource& pages) {
    QtLinePrinter out(printer, true);
    if (!out.Begin(kPrintFontFace, kPrintFontPoints, true)) return false;
    const auto laid = pages(out.Room());
    for (std::size_t p = 0; p < laid.size(); ++p) {
        // The first page is the one Begin opened. Any failed NewPage or PrintLine aborts the job
        // instead of ending it.
        bool ok = p == 0 || out.NewPage();
        for (std::size_t i = 0; ok && i < laid[p].size(); ++i) ok = out.PrintLine(laid[p][i]);
        if (!ok) {
            out.Abort();
            return false;
        }
    }
    return out.End();
}

bool PrintPagesToPdf(const PageSource& pages, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    return PrintPages(printer, pages);
}

Outcome PrintAllEvents(WindowContext& c, QPrinter& printer, bool installed, int* pages) {
    printer.setDocName(toQt(std::string(kProgramTitle)));
    // The lambda holds `c` by reference, and it is used only while `out` lives inside this call.
    QtLinePrinter out(printer, installed, [&c](const QString& proposal) {
        return gPdfSaveDialog ? gPdfSaveDialog(c.parent, proposal) : QString();
    });
    GridModel grid(c.state.gtypEvents, c.state.gtypConfig);
    PrintJob job;
    job.fileName = c.state.fileName;
    job.sections = {SettingsInWords(c.state.gtypConfig)};
    const Outcome done = PrintAllEvents(out, c.op, grid, c.state.gintSelectedRow, job);
    // This is written whatever the outcome. It is 0 when Begin was never reached, as after a No or
    // a cancelled dialog.
    if (pages) *pages = out.pages();
    return done;
}

Outcome PrintAllEvents(WindowContext& c) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A default printer counts as installed only if it exists and has a name. Otherwise a plain
    // QPrinter is used and the output goes to a PDF file.
    const bool installed = !info.isNull() && !info.printerName().isEmpty();
    std::unique_ptr<QPrinter> printer =
        installed ? std::make_unique<QPrinter>(info, QPrinter::HighResolution)
                  : std::make_unique<QPrinter>(QPrinter::HighResolution);
    return PrintAllEvents(c, *printer, installed);
}

}  // namespace lintor
