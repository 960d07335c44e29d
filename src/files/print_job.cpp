#include "files/print_job.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <ctime>

#include "events/grid_model.h"
#include "model/program_info.h"
#include "ui/ui_setup.h"
#include "ui/window_registry.h"

namespace lintor {

std::function<QString(QWidget*)> gPdfSaveDialog = [](QWidget* parent) {
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("PDFファイルに保存"),
                                                QString(), QStringLiteral("PDFファイル(*.pdf)"));
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += ".pdf";
    return path;
};

QtLinePrinter::QtLinePrinter(QPrinter& printer, bool installed, std::function<QString()> chooseFile)
    : printer_(printer), installed_(installed), chooseFile_(std::move(chooseFile)) {}

QtLinePrinter::~QtLinePrinter() {
    if (painter_ && painter_->isActive()) painter_->end();
}

std::string QtLinePrinter::PrinterName() const {
    return installed_ ? fromQt(printer_.printerName()) : "";
}

bool QtLinePrinter::ChoosePdfFile() {
    const QString path = chooseFile_ ? chooseFile_() : QString();
    if (path.isEmpty()) return false;
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path);
    return true;
}

bool QtLinePrinter::Begin(const std::string& fontFace, int points, bool landscape) {
    MapJapaneseFonts();
    printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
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

bool QtLinePrinter::drawRow(const QString& text) {
    const QFontMetrics fm = painter_->fontMetrics();
    const int pageHeight = painter_->viewport().height();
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
            if (i < rest.size() && rest.at(i).isLowSurrogate()) continue;
            if (fm.horizontalAdvance(rest.left(i)) > pageWidth) break;
            fit = i;
        }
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

bool PrintLines(QPrinter& printer, const std::vector<std::string>& lines) {
    QtLinePrinter out(printer, true);
    if (!out.Begin(kPrintFontFace, kPrintFontPoints, true)) return false;
    for (const std::string& line : lines) {
        if (!out.PrintLine(line)) {
            out.Abort();
            return false;
        }
    }
    return out.End();
}

bool PrintLinesToPdf(const std::vector<std::string>& lines, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintLines(printer, lines);
}

Outcome PrintAllEvents(WindowContext& c, QPrinter& printer, bool installed, int* pages) {
    printer.setDocName(toQt(std::string(kProgramTitle)));
    QtLinePrinter out(printer, installed,
                      [&c] { return gPdfSaveDialog ? gPdfSaveDialog(c.parent) : QString(); });
    GridModel grid(c.state.gtypEvents, c.state.gtypConfig);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const Outcome done =
        PrintAllEvents(out, c.op, grid, c.state.gintSelectedRow, FormatPrintDateTime(local));
    if (pages) *pages = out.pages();
    return done;
}

Outcome PrintAllEvents(WindowContext& c) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    const bool installed = !info.isNull() && !info.printerName().isEmpty();
    std::unique_ptr<QPrinter> printer =
        installed ? std::make_unique<QPrinter>(info, QPrinter::HighResolution)
                  : std::make_unique<QPrinter>(QPrinter::HighResolution);
    return PrintAllEvents(c, *printer, installed);
}

}  // namespace lintor
