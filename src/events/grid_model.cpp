/*
 * Turns the shared event table and device configuration into the text, alignment and colour of
 * each grid cell. GridModel keeps its own copy of every cell plus one alignment per column, and
 * each real change increments revision_ and calls the observer with (row, col), with (-1, col)
 * when a column's alignment changes, or with (-1, -1) when the hidden flag flips. ReadAllEvents
 * hides the model, fills the header, labels and row colours, then reads every event. ReadEvent
 * fills one row's kind, motion, direction, distance and comment from the event's category,
 * parameter and commands.
 */
#include "events/grid_model.h"

#include <cstdio>
#include <string_view>

#include "commands/controller_command.h"
#include "commands/decode.h"
#include "events/return_types.h"

namespace lintor {
namespace {

// Header texts by column; column 0's header is never set and stays empty.
constexpr const char* kHeaders[GridModel::kCols] = {"", "種別", "動作", "方向", "距離", "コメント"};

// The first command whose CommandToStr name is in this list is taken as the event's motion.
bool isMotionName(const std::string& name) {
    static constexpr std::string_view kMotions[] = {
        "加減速動作",   "定速動作",       "シングルステップ", "連続高速動作",
        "連続定速動作", "定速原点サーチ", "高速原点復帰"};
    for (auto m : kMotions)
        if (name == m) return true;
    return false;
}

std::string label(int n) {
    char buf[8];
    // A two-digit number: 3 gives "03".
    std::snprintf(buf, sizeof buf, "%02d", n);
    return std::string("イベント") + buf;
}

// a / b rounded half away from zero, b > 0.
int64_t roundDiv(int64_t a, int64_t b) {
    // For example 7/2 gives 4 and -7/2 gives -4.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

std::string kindText(const EventRecord& e) {
    if (e.isGraphEvent()) return "グラフ";
    const std::string name = EventCategoryName(e.Category);
    switch (e.Category) {
        case 0:
        case 1:
        case 2:
        case 3:  // two-character names padded to the width of three
            return name + "　" + (e.isAbsolute() ? "(絶対)" : "(相対)");
        // Category 6 takes the mode suffix without padding; any other category shows only its
        // name.
        case 6:
            return name + (e.isAbsolute() ? "(絶対)" : "(相対)");
        default:
            return name;
    }
}

}  // namespace

int64_t LongToUnsigned(int32_t value) {
    // Reads the bits as unsigned: -1 gives 4294967295.
    return value < 0 ? static_cast<int64_t>(value) + 4294967296LL : value;
}

std::string UnitToStr(int16_t moveUnit) {
    // The top four bits select the unit name: 0x3000 gives index 3; an index past the table gives
    // "".
    const unsigned unit = static_cast<uint16_t>(moveUnit) >> 12;
    return unit < kUnitNames.size() ? kUnitNames[unit] : "";
}

uint32_t CategoryColor(const EventRecord& e) {
    if (e.isGraphEvent()) return GridColor::Graph;
    bool abs = e.isAbsolute();
    // Only categories 0, 1 and 6 depend on the absolute flag; categories 2, 3 and any unlisted one
    // take the Other colour.
    switch (e.Category) {
        case 0:
            return abs ? GridColor::IssueAbsolute : GridColor::IssueRelative;
        case 1:
            return abs ? GridColor::WaitAbsolute : GridColor::WaitRelative;
        case 4:
            return GridColor::OriginReturn;
        case 5:
            return GridColor::Jog;
        case 6:
            return abs ? GridColor::SequentialAbsolute : GridColor::SequentialRelative;
        default:
            return GridColor::Other;
    }
}

GridModel::GridModel(const EventTable& events, const DeviceConfig& config)
    : events_(events), config_(config) {
    // Every column starts left aligned, and the header row starts in the header colour.
    align_.fill(CellAlign::LeftCenter);
    for (auto& c : cells_[0]) c.color = GridColor::Header;
}

void GridModel::changed(int row, int col) {
    // revision_ counts every change, hidden flips included.
    ++revision_;
    if (observer_) observer_(row, col);
}

void GridModel::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    changed(-1, -1);
}

void GridModel::SetCellText(int32_t row, int32_t col, const std::string& text, int32_t alignment) {
    if (!inGrid(row, col)) return;
    // Any value but kAlignRightCenter gives left alignment. Alignment is kept per column, so
    // setting it for one cell changes the whole column, announced as (-1, col) before the text.
    CellAlign a = alignment == kAlignRightCenter ? CellAlign::RightCenter : CellAlign::LeftCenter;
    if (align_[col] != a) {
        align_[col] = a;
        changed(-1, col);
    }
    if (cells_[row][col].text != text) {
        cells_[row][col].text = text;
        changed(row, col);
    }
}

void GridModel::SetCellBackColor(int32_t row, int32_t col, uint32_t color) {
    if (!inGrid(row, col)) return;
    if (cells_[row][col].color != color) {
        cells_[row][col].color = color;
        changed(row, col);
    }
}

GridCell GridModel::cell(int row, int col) const {
    if (!inGrid(row, col)) return {};
    return {cells_[row][col].text, align_[col], cells_[row][col].color};
}

const std::string& GridModel::cellText(int row, int col) const {
    // A static empty string keeps the returned reference valid for cells outside the grid.
    static const std::string empty;
    return inGrid(row, col) ? cells_[row][col].text : empty;
}

CellAlign GridModel::columnAlign(int col) const {
    return col >= 0 && col < kCols ? align_[col] : CellAlign::LeftCenter;
}

void GridModel::ReadAllEvents(int selectedRow) {
    // Hidden during the refill, so the mirror keeps repainting off until the end.
    setHidden(true);
    for (int col = 1; col < kCols; ++col) {
        SetCellText(0, col, kHeaders[col], col == 4 ? kAlignRightCenter : kAlignLeftCenter);
        SetCellBackColor(0, col, GridColor::Header);
    }
    for (int n = 1; n <= MaxEventNo; ++n) {
        SetCellText(n, 0, label(n), kAlignLeftCenter);
        // Each row is coloured as selected or not before its event is read.
        ItemSelected(n == selectedRow, n);
    }
    for (int n = 1; n <= MaxEventNo; ++n) ReadEvent(n);
    setHidden(false);
}

void GridModel::SetCategoryBackColor(int n) {
    if (n < 1 || n >= kRows) return;
    const EventRecord& e = events_[n];
    // An empty event keeps the header colour in column 0.
    SetCellBackColor(n, 0, e.isEmpty() ? GridColor::Header : CategoryColor(e));
}

void GridModel::ItemSelected(bool selected, int n) {
    if (n < 1 || n >= kRows) return;
    if (selected) {
        // A selected row is coloured fully; an unselected one takes the data colour, with column 0
        // then set from its category.
        for (int col = 0; col < kCols; ++col) SetCellBackColor(n, col, GridColor::Selected);
        return;
    }
    SetCellBackColor(n, 0, GridColor::Header);
    for (int col = 1; col < kCols; ++col) SetCellBackColor(n, col, GridColor::Data);
    SetCategoryBackColor(n);
}

std::string GridModel::distanceText(const CommandText& c, bool absolute) const {
    // The travel pulses; the caller has checked that the text holds all of
    // their characters.
    const std::optional<uint32_t> digits = c.travel();
    if (!digits) return "????";
    const uint32_t raw = *digits;
    // Absolute travel is read as signed, relative travel as unsigned 32 bits.
    int64_t value = absolute ? static_cast<int64_t>(static_cast<int32_t>(raw))
                             : LongToUnsigned(static_cast<int32_t>(raw));
    // The low 12 bits of MoveUnit give the pulses per unit.
    int64_t perUnit = static_cast<uint16_t>(config_.MoveUnit) & 0xFFF;
    // Thousandths, after keeping the quotient to four decimals.
    int64_t milli = perUnit != 0 ? roundDiv(roundDiv(value * 10000, perUnit), 10) : value * 1000;
    std::string text = milli < 0 ? "-" : "";
    uint64_t mag = milli < 0 ? static_cast<uint64_t>(-milli) : static_cast<uint64_t>(milli);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu.%03llu", static_cast<unsigned long long>(mag / 1000),
                  static_cast<unsigned long long>(mag % 1000));
    return text + buf + UnitToStr(config_.MoveUnit);
}

void GridModel::ReadEvent(int n) {
    if (n < 1 || n >= kRows) return;
    const EventRecord& e = events_[n];
    // Every row is cleared first so no text of an earlier record remains; column 4 is right
    // aligned.
    for (int col = 1; col < kCols; ++col)
        SetCellText(n, col, "", col == 4 ? kAlignRightCenter : kAlignLeftCenter);
    SetCellText(n, 5, e.Comment, kAlignLeftCenter);
    // An empty event ends after its comment.
    if (e.isEmpty()) return;

    SetCellText(n, 1, kindText(e), kAlignLeftCenter);
    SetCategoryBackColor(n);

    const std::string* motion = nullptr;
    for (const auto& c : e.Commands) {
        if (isMotionName(CommandToStr(c))) {
            motion = &c;
            break;
        }
    }

    if (e.Category == static_cast<uint8_t>(EventCategory::OriginReturn)) {
        // Parameter 5 gives "005", and its last two characters "05" are shown.
        std::string digits = "00" + std::to_string(e.Parameter);
        SetCellText(n, 2, "復帰動作モード:" + digits.substr(digits.size() - 2), kAlignLeftCenter);
        SetCellText(n, 3, ReturnTypeDirection(e.Parameter), kAlignLeftCenter);
        return;
    }
    if (e.Category == static_cast<uint8_t>(EventCategory::Jog)) {
        // Without a motion command there is nothing to describe.
        std::string speed = "----", direction = "----";
        if (motion) {
            const CommandText jog(*motion);
            const int code = jog.nameCode();
            // Any other motion code leaves the speed at "----".
            if (code == 0x85)
                speed = "高速JOG動作";
            else if (code == 0x86)
                speed = "定速JOG動作";
            if (const auto ccw = jog.ccw()) direction = *ccw ? "CCW" : "CW";
        }
        SetCellText(n, 2, speed, kAlignLeftCenter);
        SetCellText(n, 3, direction, kAlignLeftCenter);
        return;
    }
    // Other categories need a motion command of at least six characters; otherwise the motion,
    // direction and distance columns stay empty.
    if (!motion || motion->size() < 6) return;

    const CommandText c(*motion);
    const int code = c.nameCode();
    SetCellText(n, 2, DecodeCommand(code), kAlignLeftCenter);
    const auto ccw = c.ccw();
    // Without a readable direction, the distance stays empty too.
    if (!ccw) {
        SetCellText(n, 3, "????", kAlignLeftCenter);
        return;
    }
    // Absolute moves show "----" for the direction.
    SetCellText(n, 3, e.isAbsolute() ? "----" : *ccw ? "CCW" : "CW", kAlignLeftCenter);

    std::string distance;
    switch (code) {
        case 0x10:
        case 0x11:
            distance = "----";
            break;
        case 0x85:
        case 0x86:
            distance = "∞" + UnitToStr(config_.MoveUnit);
            break;
        case 0x82:
        case 0x83:
        case 0x84:
            // A command too short to hold the travel leaves the distance empty.
            if (c.size() >= CommandSpans::Travel.at + CommandSpans::Travel.width)
                distance = distanceText(c, e.isAbsolute());
            break;
        default:
            distance = "????";
            break;
    }
    SetCellText(n, 4, distance, kAlignRightCenter);
}

}  // namespace lintor
