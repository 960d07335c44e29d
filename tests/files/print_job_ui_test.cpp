// Printing the event table: the PDF route read back as text, page by page,
// and compared with the printout's pages; the pages rendered to look at.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "events/grid_model.h"
#include "files/cp932.h"
#include "files/print_job.h"
#include "support/fake_operator.h"
#include "support/fake_transport.h"
#include "sync/settings_words.h"
#include "ui/ui_setup.h"
#include "ui/window_registry.h"

namespace lintor::test {
namespace {

// The text of a PDF file as pdftotext lays it out on a fixed pitch of one
// half-width character (5 pt at 10 pt): every word starts at the character
// index of its column. Page breaks and empty lines dropped, trailing spaces
// and the page margin's common indent cut.
QStringList pdfLines(const QString& path, int page = 0) {
    QStringList args = {"-layout", "-fixed", "5", "-enc", "UTF-8"};
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    QProcess p;
    p.start("pdftotext", args << path << "-");
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {"pdftotext failed"};
    QStringList out;
    qsizetype indent = 1000;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        line.remove('\f');
        while (line.endsWith(' ')) line.chop(1);
        if (line.isEmpty()) continue;
        indent =
            std::min(indent, line.size() - QString(line).remove(QRegularExpression("^ +")).size());
        out << line;
    }
    for (QString& line : out) line.remove(0, indent);
    return out;
}

// The box around all words of every page, in points, and the page's size,
// from pdftotext's bounding boxes.
struct TextBox {
    double pageWidth = 0, pageHeight = 0;
    double xMin = 1e9, yMin = 1e9, xMax = 0, yMax = 0;
};
TextBox pdfTextBox(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-bbox", path, "-"});
    p.waitForFinished(20000);
    TextBox box;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression page("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"");
    const auto pm = page.match(html);
    if (pm.hasMatch()) {
        box.pageWidth = pm.captured(1).toDouble();
        box.pageHeight = pm.captured(2).toDouble();
    }
    const QRegularExpression word(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\"");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        box.xMin = std::min(box.xMin, m.captured(1).toDouble());
        box.yMin = std::min(box.yMin, m.captured(2).toDouble());
        box.xMax = std::max(box.xMax, m.captured(3).toDouble());
        box.yMax = std::max(box.yMax, m.captured(4).toDouble());
    }
    return box;
}

// Renders every page to LINTOR_TEST_OUTPUT_DIR/<stem>-<n>.png to look at.
void renderPages(const QString& pdf, const QString& stem) {
    QDir().mkpath(LINTOR_TEST_OUTPUT_DIR);
    QProcess p;
    p.start("pdftoppm",
            {"-r", "70", "-png", pdf, QStringLiteral(LINTOR_TEST_OUTPUT_DIR "/") + stem});
    p.waitForFinished(60000);
}

// A printout line in that form: each word (split at half- and full-width
// spaces) placed at the character index of its code page 932 column.
QString fixedPitchForm(const std::string& line) {
    QString out;
    int column = 0;
    std::string word;
    int wordColumn = 0;
    auto flush = [&] {
        if (word.empty()) return;
        while (out.size() < wordColumn) out += ' ';
        out += toQt(word);
        word.clear();
    };
    for (std::size_t pos = 0; pos < line.size();) {
        std::size_t len = std::max<std::size_t>(1, Utf8CharLength(line, pos));
        const std::string ch = line.substr(pos, len);
        if (ch == " " || ch == "\u3000") {
            flush();
        } else {
            if (word.empty()) wordColumn = column;
            word += ch;
        }
        column += Cp932Columns(ch);
        pos += len;
    }
    flush();
    return out;
}

int pdfPages(const QString& path) {
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(20000);
    const auto m =
        QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Compares the printout's non-empty lines with the text read back from the
// page; a line the page could not hold goes on in the following rows (the
// fixture wraps none at a space). Gives the number of rows each line took.
std::vector<int> compareLines(const std::vector<std::string>& lines, const QStringList& page) {
    std::vector<int> rows;
    int at = 0;
    for (const std::string& l : lines) {
        const QString want = fixedPitchForm(l);
        if (want.isEmpty()) continue;
        QString got;
        int used = 0;
        while (at < page.size() && got.size() < want.size()) {
            got += page[at++];
            ++used;
        }
        EXPECT_EQ(got, want);
        rows.push_back(used);
    }
    EXPECT_EQ(at, page.size()) << "rows left over on the page";
    return rows;
}

struct PrintFixture : ::testing::Test {
    FakeTransport port;
    FakeOperator op;
    AppState state;
    Link link{port};
    WindowContext context{state, link, op, nullptr};
    QTemporaryDir dir;
};

constexpr double kMarginPoints = 15 / 25.4 * 72;  // 15 mm

TEST_F(PrintFixture, ThePdfPagesHoldThePrintoutsPagesWithinTheMargins) {
    EventRecord& e1 = state.gtypEvents[1];
    e1.Flags = EventFlags::PositionAbsolute;
    e1.Commands[0] = "0882001F40FFFFFC18";
    e1.Comment = "原点復帰後に全角のコメント";
    state.gtypEvents[2].Comment = "long-" + std::string(190, 'x') + "-end";  // wider than the page
    state.gtypEvents[5].Category = 5;
    state.gtypEvents[62].Comment = "最後";
    GridModel grid(state.gtypEvents, state.gtypConfig);
    grid.ReadAllEvents(1);
    const PrintHeading heading{"/home/op/table.OVX", "2026/12/13 04:05:06"};
    std::vector<std::vector<std::string>> pages;
    PageRoom room;
    const PageSource source = [&](PageRoom r) {
        room = r;
        pages = PrintPages(grid, heading, {SettingsInWords(state.gtypConfig)}, r);
        return pages;
    };

    const QString pdf = dir.filePath("table.pdf");
    ASSERT_TRUE(PrintPagesToPdf(source, pdf));
    renderPages(pdf, "table");
    // A4 landscape less 15 mm margins in the mincho face at 10 pt.
    EXPECT_GE(room.columns, 120);
    EXPECT_GE(room.rows, 40);
    EXPECT_EQ(pdfPages(pdf), static_cast<int>(pages.size()));
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE(n + 1);
        // Each line in one row: the layout already wrapped the long comment.
        const std::vector<int> rows =
            compareLines(pages[n], pdfLines(pdf, static_cast<int>(n + 1)));
        EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](int r) { return r == 1; }));
    }
    // The row label is padded to 15 columns: the kind cell starts at column 15.
    const QStringList first = pdfLines(pdf, 1);
    const QRegularExpression row1("^イベント01 {9}発行 {4}\\(絶対\\) {8}加減速動作 ");
    EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                            [&](const QString& l) { return row1.match(l).hasMatch(); }));
    // The long comment is neither cut nor padded: it goes on under the comment column.
    EXPECT_TRUE(first.join("").remove(' ').contains(toQt(state.gtypEvents[2].Comment)));

    const TextBox box = pdfTextBox(pdf);
    EXPECT_NEAR(box.pageWidth, 842, 1);  // A4 landscape
    EXPECT_NEAR(box.pageHeight, 595, 1);
    EXPECT_GE(box.xMin, kMarginPoints - 0.5);
    EXPECT_GE(box.yMin, kMarginPoints - 0.5);
    EXPECT_LE(box.xMax, box.pageWidth - kMarginPoints + 0.5);
    EXPECT_LE(box.yMax, box.pageHeight - kMarginPoints + 0.5);
}

TEST_F(PrintFixture, WithoutAPrinterThePagesGoToAPdfFileNamedAfterTheEventFile) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is installed here";
    state.fileName = dir.filePath("line3.OVX").toStdString();
    state.gtypEvents[7].Comment = "搬送";
    state.gtypConfig.AutoRun = -1;
    state.gtypConfig.AutoRunEvent = 7;
    QStringList proposals;
    gPdfSaveDialog = [&](QWidget*, const QString& proposal) {
        proposals << proposal;
        return dir.filePath("line3");  // ".pdf" is added
    };
    op.answers = {Answer::Yes};
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Outcome done = PrintAllEvents(context);
    EXPECT_TRUE(done.succeeded());
    EXPECT_EQ(proposals, QStringList{dir.filePath("line3.pdf")});
    ASSERT_EQ(op.texts(), (std::vector<std::string>{kNoPrinterQuestion, "印刷完了。"}));
    EXPECT_EQ(op.messages[0].defaultButton, Answer::No);

    const QString pdf = dir.filePath("line3.pdf");
    ASSERT_EQ(pdfPages(pdf), 3);
    renderPages(pdf, "printout");
    const QString settingsHead = toQt(SettingsInWords(state.gtypConfig)[0]);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const QStringList page = pdfLines(pdf, n);
        ASSERT_GE(page.size(), 4);
        // Title, event file and page number; the time of printing; the rule.
        const auto title =
            QRegularExpression("^ORVO-7000 Lintor  (\\S+) +(\\d)/(\\d)$").match(page[0]);
        ASSERT_TRUE(title.hasMatch()) << page[0].toStdString();
        EXPECT_EQ(title.captured(1), QString::fromStdString(state.fileName));
        EXPECT_EQ(title.captured(2).toInt(), n);
        EXPECT_EQ(title.captured(3).toInt(), 3);
        const QDateTime printed = QDateTime::fromString(page[1], "yyyy/MM/dd hh:mm:ss");
        EXPECT_TRUE(printed.isValid()) << page[1].toStdString();
        EXPECT_GE(printed, before);
        EXPECT_LE(printed, QDateTime::currentDateTime());
        EXPECT_EQ(page[2], QString(120, '-'));
        if (n < 3) {
            EXPECT_TRUE(
                page[3].contains(QRegularExpression("^ +種別 +動作 +方向 +距離 +コメント$")))
                << page[3].toStdString();
        } else {
            EXPECT_EQ(page[3], settingsHead);
            // "自動実行を行う ... する（イベント7）" in the fixed-pitch form.
            EXPECT_TRUE(page.contains(fixedPitchForm(SettingsInWords(state.gtypConfig)[1])))
                << page.join('\n').toStdString();
        }
    }
    EXPECT_TRUE(pdfLines(pdf, 1).join('\n').contains("イベント01"));
    EXPECT_TRUE(pdfLines(pdf, 2).join('\n').contains("イベント62"));

    // The name exists now: asked before it is replaced; No leads back to the dialog.
    int asked = 0;
    gPdfSaveDialog = [&](QWidget*, const QString&) { return ++asked == 1 ? pdf : QString(); };
    op.answers = {Answer::Yes, Answer::No};
    EXPECT_TRUE(PrintAllEvents(context).cancelled());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(op.messages.back().text, pdf.toStdString() + " は既に存在します。上書きしますか？");

    // A file that cannot be written: the failure message.
    gPdfSaveDialog = [&](QWidget*, const QString&) { return dir.filePath("no/such/dir/x.pdf"); };
    op.answers = {Answer::Yes};
    EXPECT_TRUE(PrintAllEvents(context).failed());
    EXPECT_EQ(op.messages.back().text, "印刷はキャンセルされたか、または印刷のエラーです。");
}

}  // namespace
}  // namespace lintor::test
