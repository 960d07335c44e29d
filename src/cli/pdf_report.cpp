#include "cli/pdf_report.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace lintor::cli {

bool WritePdfLines(const std::string& path, const std::vector<std::string>& lines,
                   std::string& error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
    printer.setDocName("ORVO-7000 Lintor");

    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "cannot write the PDF file";
        return false;
    }
    QFont font(kReportFontFace);
    font.setPointSize(kReportFontPoints);
    font.setStyleHint(QFont::TypeWriter);
    painter.setFont(font);
    const QFontMetrics metrics(painter.font(), &printer);
    const int lineHeight = metrics.lineSpacing();
    const int bottom = printer.pageLayout().paintRectPixels(printer.resolution()).height();

    int y = metrics.ascent();
    for (const std::string& line : lines) {
        if (line == "\f" || y + metrics.descent() > bottom) {
            if (!printer.newPage()) {
                error = "cannot start a new page";
                painter.end();
                return false;
            }
            y = metrics.ascent();
            if (line == "\f") continue;
        }
        painter.drawText(0, y, QString::fromStdString(line));
        y += lineHeight;
    }
    if (!painter.end()) {
        error = "cannot finish the PDF file";
        return false;
    }
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        error = "the PDF file was not written";
        return false;
    }
    return true;
}

}  // namespace lintor::cli
