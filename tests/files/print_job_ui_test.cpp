// Printing the event table: the PDF route read back as text and compared
// with the printout's lines.
#include <gtest/gtest.h>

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
#include "ui/ui_setup.h"
#include "ui/window_registry.h"

namespace lintor::test {
namespace {

// The text of a PDF file as pdftotext lays it out on a fixed pitch of one
// half-width character (5 pt at 10 pt): every word starts at the character
// index of its column. Page breaks and empty lines dropped, trailing spaces
// and the page margin's common indent cut.
QStringList pdfLines(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", "-fixed", "5", "-enc", "UTF-8", path, "-"});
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

TEST_F(PrintFixture, ThePdfPagesHoldThePrintoutsLines) {
    EventRecord& e1 = state.gtypEvents[1];
    e1.Flags = EventFlags::PositionAbsolute;
    e1.Commands[0] = "0882001F40FFFFFC18";
    e1.Comment = "原点復帰後に全角のコメント";
    state.gtypEvents[2].Comment = "long-" + std::string(190, 'x') + "-end";  // wider than the page
    state.gtypEvents[5].Category = 5;
    state.gtypEvents[62].Comment = "最後";
    GridModel grid(state.gtypEvents, state.gtypConfig);
    grid.ReadAllEvents(1);
    const std::vector<std::string> lines = PrintLines(grid, "2026/12/13 04:05:06");
    ASSERT_EQ(lines.size(), 69u);

    const QString pdf = dir.filePath("table.pdf");
    ASSERT_TRUE(PrintLinesToPdf(lines, pdf));
    const QStringList page = pdfLines(pdf);
    const std::vector<int> rows = compareLines(lines, page);
    // The row label is padded to 15 columns: the kind cell starts at column 15.
    const QRegularExpression row1("^イベント01 {9}発行 {4}\\(絶対\\) {8}加減速動作 ");
    EXPECT_TRUE(std::any_of(page.begin(), page.end(),
                            [&](const QString& l) { return row1.match(l).hasMatch(); }));
    // The long comment is neither cut nor padded: it goes on in a second row.
    const int longRow = 7 + 1 - 3;  // index among the non-empty lines (3 empty ones dropped)
    EXPECT_EQ(rows.at(longRow), 2);
    EXPECT_TRUE(page.join("").contains(toQt(state.gtypEvents[2].Comment)));
    EXPECT_EQ(pdfPages(pdf), 2);
}

TEST_F(PrintFixture, WithoutAPrinterTheQuestionSaysSoAndThePagesGoToAPdfFile) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a printer is installed here";
    const QString pdf = dir.filePath("saved.pdf");
    int asked = 0;
    gPdfSaveDialog = [&](QWidget*) {
        ++asked;
        return pdf;
    };
    op.answers = {Answer::Yes};
    const Outcome done = PrintAllEvents(context);
    EXPECT_TRUE(done.succeeded());
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(op.texts(), (std::vector<std::string>{kNoPrinterQuestion, "印刷完了。"}));
    EXPECT_EQ(op.messages[0].defaultButton, Answer::No);
    const QStringList page = pdfLines(pdf);
    ASSERT_GE(page.size(), 3);
    EXPECT_EQ(page[0], "ORVO-7000 Lintor");
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(page[1])
                    .hasMatch());
    EXPECT_EQ(page[2], QString(120, '-'));
    EXPECT_EQ(page.size(), 3 + 63);

    // The save dialog cancelled: nothing printed, nothing said.
    gPdfSaveDialog = [](QWidget*) { return QString(); };
    op.answers = {Answer::Yes};
    EXPECT_TRUE(PrintAllEvents(context).cancelled());
    EXPECT_EQ(op.messages.size(), 3u);

    // A file that cannot be written: the failure message.
    gPdfSaveDialog = [&](QWidget*) { return dir.filePath("no/such/dir/x.pdf"); };
    op.answers = {Answer::Yes};
    EXPECT_TRUE(PrintAllEvents(context).failed());
    EXPECT_EQ(op.messages.back().text, "印刷はキャンセルされたか、または印刷のエラーです。");
}

}  // namespace
}  // namespace lintor::test
