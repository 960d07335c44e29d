/*
 * Draws pages of text lines into a landscape A4 PDF with Qt's QPrinter and QPainter. It measures
 * the font to work out how many rows and columns fit inside the margins, hands that room to the
 * page source, then draws each returned page line by line. Any failure sets error and returns
 * false.
 */
#include "cli/pdf_report.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace lintor::cli {

bool WritePdfPages(const std::string& path, const PageSource& pages, std::string& error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    const double m = kPrintMarginMm;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(m, m, m, m), QPageLayout::Millimeter));
    printer.setDocName("ORVO-7000 Lintor");

    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "cannot write the PDF file";
        return false;
    }
    QFont font(kReportFontFace);
    font.setPointSize(kReportFontPoints);
    font.setStyleHint(QFont::TypeWriter);
    font.setKerning(false);
    painter.setFont(font);
    const QFontMetrics metrics(painter.font(), &printer);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = std::max(1, metrics.lineSpacing());
    PageRoom room;
    // The first line needs the font's full height and each further line one line spacing. A
    // 1000-pixel area with height 40 and spacing 50 gives 1 + 960/50 = 20 rows.
    room.rows = 1 + std::max(0, (area.height() - metrics.height()) / lineHeight);
    // Columns assume every character is as wide as the digit zero.
    room.columns = area.width() / std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));

    const auto laid = pages(room);
    for (std::size_t p = 0; p < laid.size(); ++p) {
        if (p > 0 && !printer.newPage()) {
            error = "cannot start a new page";
            painter.end();
            return false;
        }
        // y is a baseline, so the first line sits one ascent below the top of the paint area.
        int y = metrics.ascent();
        for (const std::string& line : laid[p]) {
            painter.drawText(0, y, QString::fromStdString(line));
            y += lineHeight;
        }
    }
    if (!painter.end()) {
        error = "cannot finish the PDF file";
        return false;
    }
    // A successful end() is not taken as enough; the file must also exist as a regular file
    // afterwards.
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        error = "the PDF file was not written";
        return false;
    }
    return true;
}

}  // namespace lintor::cli
