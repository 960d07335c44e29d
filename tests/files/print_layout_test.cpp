#include "files/print_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "events/grid_model.h"
#include "support/fake_operator.h"
#include "support/temp_dir.h"

namespace lintor {
namespace {

TEST(PrintLayout, PadToWidthCountsCodePage932Columns) {
    struct Case {
        const char* text;
        int width;
        const char* expected;
    } cases[] = {
        {"イベント01", 15, "イベント01     "},
        {"あいうえおかきく", 15,
         "あいうえおかき "},  // 16 columns: the 8th character becomes a space
        {"あいうえおかきくけこ", 18, "あいうえおかきくけ"},  // 20 columns: cut after 9, no space
        {"", 3, "   "},
        {"abcdef", 4, "abcd"},
        {"ｱｲｳ", 4, "ｱｲｳ "},  // half-width katakana count 1
        {"a😀b", 4, "a😀b "},  // not in the code page: written as one column
        {"ab", 0, ""},
        {"発行　(絶対)", 18, "発行　(絶対)      "},
        {"-10.000mm", 23, "-10.000mm              "},
    };
    for (const auto& c : cases) EXPECT_EQ(PadToWidth(c.text, c.width), c.expected) << c.text;
}

TEST(PrintLayout, LinesOfThePrintout) {
    EventTable events;
    DeviceConfig config = DeviceConfig::StartValues();
    config.MoveUnit = 100;
    events[1].Flags = EventFlags::PositionAbsolute;
    events[1].Commands[0] = "0882001F40FFFFFC18";
    events[1].Comment = std::string(150, 'c') + "長いコメント";
    events[2].Comment = "空";
    GridModel grid(events, config);
    grid.ReadAllEvents(1);

    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    std::string when = FormatPrintDateTime(t);
    EXPECT_EQ(when, "2026/01/02 03:04:05");

    auto lines = PrintLines(grid, when);
    ASSERT_EQ(lines.size(), 69u);
    EXPECT_EQ(lines[0], "ORVO-7000 Lintor");
    EXPECT_EQ(lines[1], when);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], std::string(120, '-'));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], std::string(15, ' ') + "種別" + std::string(14, ' ') + "動作" +
                            std::string(19, ' ') + "方向   " + "距離" + std::string(19, ' ') +
                            "コメント");
    EXPECT_EQ(lines[7],
              "イベント01     "
              "発行　(絶対)      "
              "加減速動作             "
              "----   " +
                  PadToWidth("-10.000mm", 23) + events[1].Comment);
    EXPECT_EQ(lines[8], "イベント02     " + std::string(18 + 23 + 7 + 23, ' ') + "空");
    EXPECT_EQ(lines[68], "イベント62     " + std::string(71, ' '));
}

class FakePrinter : public LinePrinter {
public:
    std::vector<std::vector<std::string>> pages;
    std::string font;
    int points = 0;
    bool landscape = false;
    PageRoom room{40, 151};
    int failAtLine = -1;  // index (over all pages) of the line whose printing fails
    bool failEnd = false;
    bool ended = false, aborted = false;

    bool installed = true;
    std::vector<std::string> pdfChoices;  // answers of the save dialog, in order
    std::vector<std::string> proposals;   // the names it proposed
    std::string pdfFile;

    std::string PrinterName() const override { return installed ? "PDF" : ""; }
    bool HasPrinter() const override { return installed; }
    std::string ChoosePdfFile(const std::string& proposal) override {
        const std::size_t n = proposals.size();
        proposals.push_back(proposal);
        return n < pdfChoices.size() ? pdfChoices[n] : std::string();
    }
    void UsePdfFile(const std::string& path) override { pdfFile = path; }
    bool Begin(const std::string& f, int p, bool l) override {
        font = f;
        points = p;
        landscape = l;
        pages.assign(1, {});
        return true;
    }
    PageRoom Room() const override { return room; }
    bool PrintLine(const std::string& line) override {
        if (lineCount() == failAtLine) return false;
        pages.back().push_back(line);
        return true;
    }
    bool NewPage() override {
        pages.emplace_back();
        return true;
    }
    bool End() override {
        ended = true;
        return !failEnd;
    }
    void Abort() override { aborted = true; }
    int lineCount() const {
        int n = 0;
        for (const auto& p : pages) n += static_cast<int>(p.size());
        return n;
    }
};

// The rows of the table pages that are not part of a page's head.
std::vector<std::string> TableRows(const std::vector<std::vector<std::string>>& pages,
                                   std::size_t tablePages) {
    std::vector<std::string> rows;
    for (std::size_t p = 0; p < tablePages; ++p)
        rows.insert(rows.end(), pages[p].begin() + kPrintHeadLines + 1, pages[p].end());
    return rows;
}

TEST(PrintLayout, PagesRepeatTheirHeadAndKeepEveryLineOfThePrintout) {
    EventTable events;
    DeviceConfig config = DeviceConfig::StartValues();
    events[2].Comment = "短い";
    // Two rows and a bit at 151 columns, with a double-byte character on the seam.
    events[30].Comment = std::string(64, 'a') + "長" + std::string(100, 'b') + "末";
    GridModel grid(events, config);
    grid.ReadAllEvents(0);
    const std::vector<std::string> lines = PrintLines(grid, "2026/01/02 03:04:05");
    const PrintSection settings = {"ORVO-7000詳細設定", "  自動実行を行う  しない"};
    const PrintHeading heading{"/home/op/line 3.OVX", "2026/01/02 03:04:05"};

    const auto pages = PrintPages(grid, heading, {settings}, PageRoom{40, 151});
    ASSERT_EQ(pages.size(), 3u);  // 33 rows, 32 rows (one of them in three), settings
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& page = pages[p];
        ASSERT_LE(page.size(), 40u);
        const std::string number = std::to_string(p + 1) + "/3";
        EXPECT_EQ(page[0], "ORVO-7000 Lintor  /home/op/line 3.OVX" +
                               std::string(120 - 37 - number.size(), ' ') + number);
        for (int i = 1; i < kPrintHeadLines; ++i) EXPECT_EQ(page[i], lines[i]) << i;
        if (p < 2) {
            EXPECT_EQ(page[kPrintHeadLines], lines[kPrintHeadLines]);  // the column header
        }
    }
    // Every event row once, in order, an event's rows on one page: 31 on
    // the first (event 30 takes three rows), 31 on the second.
    EXPECT_EQ(pages[0].back().substr(0, 14), "イベント31");
    EXPECT_EQ(pages[1][kPrintHeadLines + 1].substr(0, 14), "イベント32");
    const std::vector<std::string> rows = TableRows(pages, 2);
    ASSERT_EQ(rows.size(), 62u + 2);
    // The long comment goes on in rows indented to the comment column, cut
    // only between characters: "長" does not fit the first row's last column.
    const std::string indent(kPrintCommentColumn, ' ');
    EXPECT_EQ(rows[29], lines[kPrintHeadLines + 30].substr(0, rows[29].size()));
    EXPECT_EQ(rows[29], PadToWidth("イベント30", kPrintCommentColumn) + std::string(64, 'a'));
    EXPECT_EQ(rows[30], indent + "長" + std::string(63, 'b'));
    EXPECT_EQ(rows[31], indent + std::string(37, 'b') + "末");
    for (int n = 1, i = 0; n <= 62; ++n, ++i) {
        if (n == 30) {
            i += 2;
            continue;
        }
        EXPECT_EQ(rows[i], lines[kPrintHeadLines + n]) << n;
    }
    // The sections follow on pages of their own, under the same head.
    EXPECT_EQ(std::vector<std::string>(pages[2].begin() + kPrintHeadLines, pages[2].end()),
              settings);

    // Unbounded room: one table page holding the 69 lines, unchanged but for
    // the file and the page number on the title line.
    const auto one = PrintPages(grid, PrintHeading{"", "x"}, {}, PageRoom{});
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].size(), 69u);
    EXPECT_EQ(one[0][0], PrintTitleLine("", 1, 1));
    EXPECT_EQ(one[0][0].substr(0, 26), "ORVO-7000 Lintor  (新規)");
    EXPECT_EQ(TextColumns(one[0][0]), 120);
    for (std::size_t i = kPrintHeadLines; i < 69; ++i) EXPECT_EQ(one[0][i], lines[i]);
}

TEST(PrintLayout, WrapToColumnsNeverSplitsACharacter) {
    EXPECT_EQ(WrapToColumns("abc", 3, 1), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(WrapToColumns("abcdefg", 3, 1), (std::vector<std::string>{"abc", " de", " fg"}));
    EXPECT_EQ(WrapToColumns("aあい", 4, 0), (std::vector<std::string>{"aあ", "い"}));
    EXPECT_EQ(WrapToColumns("abc", 0, 5), (std::vector<std::string>{"abc"}));
    // An indent as wide as the row still leaves room for one character a row.
    EXPECT_EQ(WrapToColumns("abcd", 2, 9), (std::vector<std::string>{"ab", " c", " d"}));
}

TEST(PrintLayout, PdfNamesProposedFromTheEventFile) {
    EXPECT_EQ(ProposedPdfName("/home/op/line3.OVX"), "/home/op/line3.pdf");
    EXPECT_EQ(ProposedPdfName("rel/a.b.ovx"), "rel/a.b.pdf");
    EXPECT_EQ(ProposedPdfName("noext"), "noext.pdf");
    EXPECT_EQ(ProposedPdfName(""), "");
    EXPECT_EQ(WithPdfExtension("/t/sheet"), "/t/sheet.pdf");
    EXPECT_EQ(WithPdfExtension("/t/sheet.PDF"), "/t/sheet.PDF");
    EXPECT_EQ(WithPdfExtension("/t/sheet.pdf.txt"), "/t/sheet.pdf.txt.pdf");
}

TEST(PrintLayout, PrintAllEventsAsksPrintsAndReports) {
    EventTable events;
    DeviceConfig config;
    GridModel grid(events, config);  // not yet rendered: printing renders it
    events[3].Comment = "コメント";

    test::FakeOperator op;
    FakePrinter printer;
    int clockReads = 0;
    PrintJob job;
    job.fileName = "/w/a.OVX";
    job.sections = {{"設定"}};
    // The time of printing is read once printing starts, after the question.
    job.now = [&] {
        ++clockReads;
        return std::string("2026/01/02 03:04:05");
    };
    op.answers = {Answer::No};
    EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, job).cancelled());
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].text, "PDFで印刷します。よろしいですか？");
    EXPECT_EQ(op.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(op.messages[0].defaultButton, Answer::No);
    EXPECT_TRUE(printer.pages.empty());
    EXPECT_EQ(clockReads, 0);

    op.answers = {Answer::Yes};
    EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, job).succeeded());
    EXPECT_EQ(clockReads, 1);
    EXPECT_EQ(printer.font, "ＭＳ 明朝");
    EXPECT_EQ(printer.points, 10);
    EXPECT_TRUE(printer.landscape);
    const auto want = PrintPages(grid, PrintHeading{job.fileName, "2026/01/02 03:04:05"},
                                 job.sections, printer.room);
    ASSERT_EQ(printer.pages.size(), 3u);
    EXPECT_EQ(printer.pages, want);
    EXPECT_EQ(printer.pages[0][kPrintHeadLines + 3],
              "イベント03     " + std::string(71, ' ') + "コメント");
    EXPECT_EQ(printer.pages[2].back(), "設定");
    EXPECT_TRUE(printer.ended);
    EXPECT_EQ(op.messages.back().text, "印刷完了。");

    const char* failed = "印刷はキャンセルされたか、または印刷のエラーです。";
    for (bool atEnd : {false, true}) {
        FakePrinter broken;
        broken.failAtLine = atEnd ? -1 : 20;
        broken.failEnd = atEnd;
        op.answers = {Answer::Yes};
        EXPECT_TRUE(PrintAllEvents(broken, op, grid, 1, job).failed());
        EXPECT_EQ(broken.lineCount(), atEnd ? printer.lineCount() : 20);
        EXPECT_TRUE(broken.aborted);
        EXPECT_EQ(op.messages.back().text, failed);
    }
}

TEST(PrintLayout, WithoutAPrinterThePagesGoToAPdfFileAskedBeforeReplacing) {
    EventTable events;
    DeviceConfig config;
    GridModel grid(events, config);
    test::TempDir dir;
    test::writeBytes(dir.file("line3.pdf"), {'%'});
    PrintJob job;
    job.fileName = dir.file("line3.OVX");
    test::FakeOperator op;

    {  // declined at the question: no file dialog
        FakePrinter printer;
        printer.installed = false;
        op.answers = {Answer::No};
        EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, job).cancelled());
        EXPECT_TRUE(printer.proposals.empty());
        ASSERT_EQ(op.messages.size(), 1u);
        EXPECT_EQ(op.messages[0].text, kNoPrinterQuestion);
        EXPECT_EQ(op.messages[0].defaultButton, Answer::No);
    }
    {  // the file dialog cancelled: nothing printed, nothing shown
        FakePrinter printer;
        printer.installed = false;
        op.messages.clear();
        op.answers = {Answer::Yes};
        EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, job).cancelled());
        EXPECT_EQ(printer.proposals, (std::vector<std::string>{dir.file("line3.pdf")}));
        EXPECT_EQ(op.messages.size(), 1u);
        EXPECT_TRUE(printer.pages.empty());
    }
    {  // "line3" names an existing file once ".pdf" is added: No opens the
       // dialog again on that name, Yes replaces it; a new name is not asked about
        FakePrinter printer;
        printer.installed = false;
        printer.pdfChoices = {dir.file("line3"), dir.file("line3.pdf"), dir.file("other")};
        op.messages.clear();
        op.answers = {Answer::Yes, Answer::No, Answer::Yes};
        EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, job).succeeded());
        EXPECT_EQ(printer.pdfFile, dir.file("line3.pdf"));
        EXPECT_EQ(printer.proposals,
                  (std::vector<std::string>{dir.file("line3.pdf"), dir.file("line3.pdf")}));
        ASSERT_EQ(op.messages.size(), 4u);
        EXPECT_EQ(op.messages[1].text,
                  dir.file("line3.pdf") + " は既に存在します。上書きしますか？");
        EXPECT_EQ(op.messages[1].buttons, Buttons::YesNo);
        EXPECT_EQ(op.messages[1].defaultButton, Answer::No);
        EXPECT_EQ(op.messages[2].text, op.messages[1].text);
        EXPECT_EQ(op.messages[3].text, "印刷完了。");

        FakePrinter fresh;
        fresh.installed = false;
        fresh.pdfChoices = {dir.file("other")};
        op.messages.clear();
        op.answers = {Answer::Yes};
        EXPECT_TRUE(PrintAllEvents(fresh, op, grid, 1, PrintJob{}).succeeded());
        EXPECT_EQ(fresh.proposals, (std::vector<std::string>{""}));
        EXPECT_EQ(fresh.pdfFile, dir.file("other.pdf"));
        EXPECT_EQ(op.texts(), (std::vector<std::string>{kNoPrinterQuestion, "印刷完了。"}));
    }
}

}  // namespace
}  // namespace lintor
