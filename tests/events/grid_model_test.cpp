/*
 * Checks how GridModel turns an EventTable and a DeviceConfig into the texts, colours and
 * alignments of a grid with header row 0, event rows 1 to 62 and label column 0. The Grid helper
 * binds a model to its own table and config. Tests change the table, then call ReadAllEvents,
 * ReadEvent or ItemSelected and read cells back. Colours are compared as raw 24-bit numbers, and
 * the distance texts are traced from pulse digits and MoveUnit.
 */
#include "events/grid_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintor {
namespace {

// Used as a first command that adds no motion of its own. A row whose only other command is not a
// motion command shows empty columns 2 to 4.
constexpr const char* kInit = "0900001F4006400007D0";

// An 0x82 move ("加減速動作") with the given option byte and pulse digits.
std::string move82(const std::string& option, const std::string& pulses) {
    return "0882" + option + "1F40" + pulses;
}

EventRecord event(uint8_t category, uint8_t flags, std::vector<std::string> commands,
                  int32_t parameter = 0) {
    EventRecord e;
    e.Category = category;
    e.Flags = flags;
    e.Parameter = parameter;
    // Commands fill from index 0; later slots keep their defaults.
    for (std::size_t i = 0; i < commands.size(); ++i) e.Commands[i] = commands[i];
    return e;
}

struct Grid {
    EventTable events;
    DeviceConfig config = DeviceConfig::StartValues();
    GridModel model{events, config};

    // Columns 1 to kCols - 1, leaving out the label.
    std::vector<std::string> row(int n) const {
        std::vector<std::string> r;
        for (int c = 1; c < GridModel::kCols; ++c) r.push_back(model.cellText(n, c));
        return r;
    }
};

TEST(GridModel, ReadAllEventsBuildsHeaderLabelsAndSelection) {
    Grid g;
    g.events[4].Comment = "空のイベント";
    g.events[9] = event(0, EventFlags::PositionAbsolute, {move82("00", "000003E8")});
    int hiddenChanges = 0;
    // Counts only the (-1, -1) notifications, which ReadAllEvents sends when it hides the grid and
    // when it shows it again.
    g.model.setObserver([&](int r, int c) { hiddenChanges += r == -1 && c == -1; });
    g.model.ReadAllEvents(9);

    EXPECT_EQ(hiddenChanges, 2);  // hidden while rebuilding, shown at the end
    EXPECT_FALSE(g.model.hidden());
    const char* headers[] = {"", "種別", "動作", "方向", "距離", "コメント"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(g.model.cellText(0, c), headers[c]);
        EXPECT_EQ(g.model.cell(0, c).color, 0xC0FFFFu);
        // Only the distance column is right-aligned.
        EXPECT_EQ(g.model.columnAlign(c), c == 4 ? CellAlign::RightCenter : CellAlign::LeftCenter);
    }
    EXPECT_EQ(g.model.cellText(1, 0), "イベント01");
    EXPECT_EQ(g.model.cellText(62, 0), "イベント62");

    // An empty event with a comment: label, blank columns 1-4, comment, yellow label.
    EXPECT_EQ(g.row(4), (std::vector<std::string>{"", "", "", "", "空のイベント"}));
    // An empty event gets the 0xC0FFFF label even with a comment, while its data cells stay white.
    EXPECT_EQ(g.model.cell(4, 0).color, 0xC0FFFFu);
    EXPECT_EQ(g.model.cell(4, 3).color, 0xFFFFFFu);

    // The selected row: data cells in the selection colour, label recoloured by kind.
    EXPECT_EQ(g.model.cell(9, 0).color, 0xC0C0FFu);
    for (int c = 1; c < 6; ++c) EXPECT_EQ(g.model.cell(9, c).color, 0xFFFFC0u) << c;
    EXPECT_EQ(g.model.cellText(63, 0), "");  // outside the grid
}

struct RowCase {
    const char* name;
    EventRecord event;
    int16_t moveUnit;
    std::vector<std::string> columns;  // columns 1..4
    uint32_t labelColor;
};

// FFFFFC18 is -1000 when read signed, so the absolute row shows -1000 / 100 = -10.000mm, while the
// relative row reads 4294966296 / 100 = 42949662.960mm. With MoveUnit 688 one pulse is 0.00145; it
// is kept as 0.0015 and then shown as 0.002, where rounding straight to three places would give
// 0.001.
TEST(GridModel, RendersEachKindOfRow) {
    EventRecord graph = event(0, 0, {move82("00", "00002710")});
    graph.Graph.IntParams[25] = 1;
    const uint8_t Abs = EventFlags::PositionAbsolute;
    // MoveUnit's high nibble picks the unit and the rest is the count. With 0x1000 + 200, 100
    // pulses (0x64) show 0.500回転; with 0x2000 + 100, 200 pulses show 2.000°. Return rows show the
    // parameter as two digits, so 123 shows 23.
    const RowCase cases[] = {
        {"absolute ignores the direction bit",
         event(0, Abs, {move82("40", "FFFFFC18")}),
         100,
         {"発行　(絶対)", "加減速動作", "----", "-10.000mm"},
         0xC0C0FF},
        {"relative reads the count unsigned",
         event(0, 0, {move82("40", "FFFFFC18")}),
         100,
         {"発行　(相対)", "加減速動作", "CCW", "42949662.960mm"},
         0xC0E0FF},
        {"pulse count 0 shows raw pulses",
         event(6, 0, {move82("00", "000003E8")}),
         0,
         {"順送り(相対)", "加減速動作", "CW", "1000.000mm"},
         0xFFC0E0},
        {"quotient kept to four decimals first",
         event(6, Abs, {move82("00", "00000001")}),
         688,
         {"順送り(絶対)", "加減速動作", "----", "0.002mm"},
         0xFFC0C0},
        {"small negative shows no minus zero",
         event(0, Abs, {move82("00", "FFFFFFFF")}),
         4095,
         {"発行　(絶対)", "加減速動作", "----", "0.000mm"},
         0xC0C0FF},
        {"unit index 1",
         event(1, 0, {kInit, "0883001F4000000064"}, 20),
         0x1000 + 200,
         {"待機　(相対)", "定速動作", "CW", "0.500回転"},
         0xC0E0C0},
        {"unit index 2",
         event(1, Abs, {"0884400000000000C8"}),
         0x2000 + 100,
         {"待機　(絶対)", "シングルステップ", "----", "2.000°"},
         0xFFE0C0},
        {"unit index 3 has no unit text",
         event(0, 0, {move82("00", "000003E8")}),
         0x3000 + 100,
         {"発行　(相対)", "加減速動作", "CW", "10.000"},
         0xC0E0FF},
        {"continuous motion",
         event(0, 0, {"0485400000"}),
         1,
         {"発行　(相対)", "連続高速動作", "CCW", "∞mm"},
         0xC0E0FF},
        {"origin search",
         event(0, 0, {"0310000000"}),
         1,
         {"発行　(相対)", "定速原点サーチ", "CW", "----"},
         0xC0E0FF},
        {"short positioning command leaves the distance empty",
         event(0, 0, {"0882001F40000027"}),
         1,
         {"発行　(相対)", "加減速動作", "CW", ""},
         0xC0E0FF},
        {"direction digits not hexadecimal",
         event(0, 0, {"0882ZZ1F4000002710"}),
         1,
         {"発行　(相対)", "加減速動作", "????", ""},
         0xC0E0FF},
        {"distance digits not hexadecimal",
         event(0, 0, {"0882001F40000027G0"}),
         1,
         {"発行　(相対)", "加減速動作", "CW", "????"},
         0xC0E0FF},
        {"no motion command",
         event(0, 0, {kInit, "028000"}),
         1,
         {"発行　(相対)", "", "", ""},
         0xC0E0FF},
        {"motion command shorter than 6",
         event(0, 0, {"0882"}),
         1,
         {"発行　(相対)", "", "", ""},
         0xC0E0FF},
        {"return type 5",
         event(4, 9, {kInit}, 5),
         1,
         {"復帰", "復帰動作モード:05", "CW", ""},
         0xE0E0E0},
        {"return type 0",
         event(4, 9, {kInit}, 0),
         1,
         {"復帰", "復帰動作モード:00", "----", ""},
         0xE0E0E0},
        {"return type 20",
         event(4, 9, {kInit}, 20),
         1,
         {"復帰", "復帰動作モード:20", "CCW", ""},
         0xE0E0E0},
        {"return type 123",
         event(4, 9, {kInit}, 123),
         1,
         {"復帰", "復帰動作モード:23", "----", ""},
         0xE0E0E0},
        {"jog high speed",
         event(5, 8, {kInit, "0485400000"}),
         1,
         {"JOG", "高速JOG動作", "CCW", ""},
         0xE0E0C0},
        {"jog constant speed",
         event(5, 8, {kInit, "0486000000"}),
         1,
         {"JOG", "定速JOG動作", "CW", ""},
         0xE0E0C0},
        {"jog with another motion",
         event(5, 8, {move82("40", "00000001")}),
         1,
         {"JOG", "----", "CCW", ""},
         0xE0E0C0},
        {"jog without motion command",
         event(5, 8, {kInit}),
         1,
         {"JOG", "----", "----", ""},
         0xE0E0C0},
        {"watch",
         event(2, 0, {move82("00", "00000064")}, 0xE0),
         100,
         {"監視　(相対)", "加減速動作", "CW", "1.000mm"},
         0xFFFFFF},
        {"interrupt",
         event(3, Abs, {move82("00", "00000064")}, 0xE0),
         100,
         {"割込　(絶対)", "加減速動作", "----", "1.000mm"},
         0xFFFFFF},
        {"unknown kind",
         event(7, 0, {move82("00", "00000064")}),
         100,
         {"不明", "加減速動作", "CW", "1.000mm"},
         0xFFFFFF},
        {"graph event", graph, 100, {"グラフ", "加減速動作", "CW", "100.000mm"}, 0xFFE0FF},
    };
    // Each case goes into event 7 with comment "c" while row 1 is selected, so column 2 has to
    // stay white and the comment always ends the row.
    for (const auto& c : cases) {
        Grid g;
        g.config.MoveUnit = c.moveUnit;
        g.events[7] = c.event;
        g.events[7].Comment = "c";
        g.model.ReadAllEvents(1);
        std::vector<std::string> expected = c.columns;
        expected.push_back("c");
        EXPECT_EQ(g.row(7), expected) << c.name;
        EXPECT_EQ(g.model.cell(7, 0).color, c.labelColor) << c.name;
        EXPECT_EQ(g.model.cell(7, 2).color, 0xFFFFFFu) << c.name;
    }
}

TEST(GridModel, SelectionPaintsRowsAndIgnoresRowsOutsideTheTable) {
    Grid g;
    g.events[3] = event(5, 8, {kInit, "0486000000"});
    g.model.ReadAllEvents(3);
    // Jog rows keep 0xE0E0C0 on the label even while selected.
    EXPECT_EQ(g.model.cell(3, 0).color, 0xE0E0C0u);  // label by kind even while selected
    EXPECT_EQ(g.model.cell(3, 5).color, 0xFFFFC0u);

    g.model.ItemSelected(false, 3);
    EXPECT_EQ(g.model.cell(3, 0).color, 0xE0E0C0u);
    for (int c = 1; c < 6; ++c) EXPECT_EQ(g.model.cell(3, c).color, 0xFFFFFFu);

    // Selecting an empty event paints its label too, in the selection colour.
    g.model.ItemSelected(true, 4);  // an empty event
    for (int c = 0; c < 6; ++c) EXPECT_EQ(g.model.cell(4, c).color, 0xFFFFC0u);
    // For an empty event ReadEvent leaves the label colour alone, so it stays the selection colour
    // until the row is deselected.
    g.model.ReadEvent(4);  // empty: the label colour is not touched
    EXPECT_EQ(g.model.cell(4, 0).color, 0xFFFFC0u);
    g.model.ItemSelected(false, 4);
    EXPECT_EQ(g.model.cell(4, 0).color, 0xC0FFFFu);

    // Rows 0 and 63, category -1 and a write to row 63 are all ignored without raising the
    // revision, and the header keeps 0xC0FFFF.
    uint64_t before = g.model.revision();
    g.model.ItemSelected(true, 0);
    g.model.ItemSelected(true, 63);
    g.model.SetCategoryBackColor(-1);
    g.model.SetCellText(63, 0, "x", kAlignLeftCenter);
    EXPECT_EQ(g.model.revision(), before);
    EXPECT_EQ(g.model.cell(0, 0).color, 0xC0FFFFu);
}

TEST(GridModel, ReadEventFollowsChangesOfOneEvent) {
    Grid g;
    g.events[2] = event(0, 0, {move82("00", "00000064")});
    g.model.ReadAllEvents(1);
    EXPECT_EQ(g.model.cellText(2, 4), "100.000mm");

    g.events[2] = EventRecord{};  // deleted
    g.events[2].Comment = "x";
    g.model.ReadEvent(2);
    EXPECT_EQ(g.row(2), (std::vector<std::string>{"", "", "", "", "x"}));
    // The label keeps its last colour until the row is repainted.
    EXPECT_EQ(g.model.cell(2, 0).color, 0xC0E0FFu);
    g.model.ItemSelected(false, 2);
    EXPECT_EQ(g.model.cell(2, 0).color, 0xC0FFFFu);

    // A cell write sets its column's alignment again.
    g.model.SetCellText(5, 4, "a", kAlignLeftCenter);
    EXPECT_EQ(g.model.columnAlign(4), CellAlign::LeftCenter);
    g.model.ReadEvent(5);
    EXPECT_EQ(g.model.columnAlign(4), CellAlign::RightCenter);
}

TEST(GridModel, UnitAndUnsignedHelpers) {
    EXPECT_EQ(LongToUnsigned(0), 0);
    EXPECT_EQ(LongToUnsigned(2147483647), 2147483647);
    // Negative values gain 2^32: -1 becomes 4294967295, and INT32_MIN becomes 2147483648.
    EXPECT_EQ(LongToUnsigned(-1), 4294967295LL);
    EXPECT_EQ(LongToUnsigned(-2147483647 - 1), 2147483648LL);
    // The high nibble picks the unit: 4095 is 0x0FFF, index 0, mm; 4296 is 0x10C8, index 1, 回転;
    // 0x3000 has no unit.
    EXPECT_EQ(UnitToStr(4095), "mm");
    EXPECT_EQ(UnitToStr(4296), "回転");
    EXPECT_EQ(UnitToStr(0x2000), "°");
    EXPECT_EQ(UnitToStr(0x3000), "");
    // 0x8001 is negative as an int16 and gives no unit.
    EXPECT_EQ(UnitToStr(static_cast<int16_t>(0x8001)), "");
}

}  // namespace
}  // namespace lintor
