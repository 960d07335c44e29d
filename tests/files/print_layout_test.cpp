#include "files/print_layout.h"

#include <gtest/gtest.h>

#include "events/grid_model.h"
#include "support/fake_operator.h"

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
    std::vector<std::string> lines;
    std::string font;
    int points = 0;
    bool landscape = false;
    int failAtLine = -1;  // index of the line whose printing fails
    bool failEnd = false;
    bool ended = false, aborted = false;

    bool installed = true;
    std::vector<bool> pdfChoices;  // answers of the save dialog, in order
    int pdfAsked = 0;

    std::string PrinterName() const override { return installed ? "PDF" : ""; }
    bool HasPrinter() const override { return installed; }
    bool ChoosePdfFile() override {
        bool chosen = pdfAsked < static_cast<int>(pdfChoices.size()) && pdfChoices[pdfAsked];
        ++pdfAsked;
        return chosen;
    }
    bool Begin(const std::string& f, int p, bool l) override {
        font = f;
        points = p;
        landscape = l;
        return true;
    }
    bool PrintLine(const std::string& line) override {
        if (static_cast<int>(lines.size()) == failAtLine) return false;
        lines.push_back(line);
        return true;
    }
    bool End() override {
        ended = true;
        return !failEnd;
    }
    void Abort() override { aborted = true; }
};

TEST(PrintLayout, PrintAllEventsAsksPrintsAndReports) {
    EventTable events;
    DeviceConfig config;
    GridModel grid(events, config);  // not yet rendered: printing renders it
    events[3].Comment = "コメント";

    test::FakeOperator op;
    FakePrinter printer;
    op.answers = {Answer::No};
    EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, "2026/01/02 03:04:05").cancelled());
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].text, "PDFで印刷します。よろしいですか？");
    EXPECT_EQ(op.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(op.messages[0].defaultButton, Answer::No);
    EXPECT_TRUE(printer.lines.empty());

    op.answers = {Answer::Yes};
    EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, "2026/01/02 03:04:05").succeeded());
    EXPECT_EQ(printer.font, "ＭＳ 明朝");
    EXPECT_EQ(printer.points, 10);
    EXPECT_TRUE(printer.landscape);
    ASSERT_EQ(printer.lines.size(), 69u);
    EXPECT_EQ(printer.lines[9], "イベント03     " + std::string(71, ' ') + "コメント");
    EXPECT_TRUE(printer.ended);
    EXPECT_EQ(op.messages.back().text, "印刷完了。");

    const char* failed = "印刷はキャンセルされたか、または印刷のエラーです。";
    for (bool atEnd : {false, true}) {
        FakePrinter broken;
        broken.failAtLine = atEnd ? -1 : 20;
        broken.failEnd = atEnd;
        op.answers = {Answer::Yes};
        EXPECT_TRUE(PrintAllEvents(broken, op, grid, 1, "x").failed());
        EXPECT_EQ(broken.lines.size(), atEnd ? 69u : 20u);
        EXPECT_TRUE(broken.aborted);
        EXPECT_EQ(op.messages.back().text, failed);
    }
}

TEST(PrintLayout, WithoutAPrinterThePagesGoToAPdfFile) {
    EventTable events;
    DeviceConfig config;
    GridModel grid(events, config);
    test::FakeOperator op;
    FakePrinter printer;
    printer.installed = false;
    printer.pdfChoices = {false, true};

    op.answers = {Answer::No};  // declined at the question: no file dialog
    EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, "x").cancelled());
    EXPECT_EQ(printer.pdfAsked, 0);
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(op.messages[0].text, kNoPrinterQuestion);
    EXPECT_EQ(op.messages[0].defaultButton, Answer::No);

    op.answers = {Answer::Yes};  // the file dialog cancelled: nothing printed, nothing shown
    EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, "x").cancelled());
    EXPECT_EQ(op.messages.size(), 2u);
    EXPECT_TRUE(printer.lines.empty());

    op.answers = {Answer::Yes};
    EXPECT_TRUE(PrintAllEvents(printer, op, grid, 1, "x").succeeded());
    EXPECT_EQ(printer.lines.size(), 69u);
    EXPECT_EQ(op.messages.back().text, "印刷完了。");
}

}  // namespace
}  // namespace lintor
