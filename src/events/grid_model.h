// The event grid of the event list window as data: 63 rows (row 0 the header,
// row n event n) by 6 columns, each cell with its text and background colour,
// each column with its alignment. The window mirrors this model cell by cell;
// printing reads its texts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor {

class CommandText;

// Alignment values taken by SetCellText: a negative value means left,
// vertically centred; 7 means right, vertically centred.
inline constexpr int32_t kAlignLeftCenter = -1;
inline constexpr int32_t kAlignRightCenter = 7;

enum class CellAlign : uint8_t { LeftCenter, RightCenter };

// Colours as 0x00BBGGRR.
namespace GridColor {
inline constexpr uint32_t Header = 0xC0FFFF;    // header cells, label of an empty event
inline constexpr uint32_t Selected = 0xFFFFC0;  // cells of the selected row
inline constexpr uint32_t Data = 0xFFFFFF;      // data cells of an unselected row
inline constexpr uint32_t Graph = 0xFFE0FF;     // label of a graph event
inline constexpr uint32_t IssueAbsolute = 0xC0C0FF;
inline constexpr uint32_t IssueRelative = 0xC0E0FF;
inline constexpr uint32_t WaitAbsolute = 0xFFE0C0;
inline constexpr uint32_t WaitRelative = 0xC0E0C0;
inline constexpr uint32_t OriginReturn = 0xE0E0E0;
inline constexpr uint32_t Jog = 0xE0E0C0;
inline constexpr uint32_t SequentialAbsolute = 0xFFC0C0;
inline constexpr uint32_t SequentialRelative = 0xFFC0E0;
inline constexpr uint32_t Other = 0xFFFFFF;  // Watch, Interrupt, unknown kinds
}  // namespace GridColor

struct GridCell {
    std::string text;
    CellAlign align = CellAlign::LeftCenter;
    uint32_t color = GridColor::Data;
};

// The unsigned value of a 32-bit signed integer.
int64_t LongToUnsigned(int32_t value);
// Unit text of a travel unit: top four bits 0 "mm", 1 "回転", 2 "°", else "".
std::string UnitToStr(int16_t moveUnit);
// The label colour of a non-empty event.
uint32_t CategoryColor(const EventRecord& event);

class GridModel {
public:
    static constexpr int kRows = MaxEventNo + 1;
    static constexpr int kCols = 6;

    // The model renders from these two; both must outlive it.
    GridModel(const EventTable& events, const DeviceConfig& config);

    // Rebuilds every cell from the table; `selectedRow` is painted selected.
    void ReadAllEvents(int selectedRow);
    // Renders event n into its row.
    void ReadEvent(int n);
    // Colours the label cell of event n (nothing for a row that does not exist).
    void SetCategoryBackColor(int n);
    // Paints row n as selected or unselected (nothing for a row that is not an event).
    void ItemSelected(bool selected, int n);
    // Writes one cell and sets its column's alignment. Out-of-grid cells are ignored.
    void SetCellText(int32_t row, int32_t col, const std::string& text, int32_t alignment);
    void SetCellBackColor(int32_t row, int32_t col, uint32_t color);

    // The cell with its column's alignment; an empty cell outside the grid.
    GridCell cell(int row, int col) const;
    const std::string& cellText(int row, int col) const;
    CellAlign columnAlign(int col) const;

    // True while ReadAllEvents is rebuilding the grid.
    bool hidden() const { return hidden_; }
    // Grows by one with every change of a text, colour, alignment or visibility.
    uint64_t revision() const { return revision_; }
    // Called after each change: (row, col) for a cell, (-1, col) for a
    // column's alignment, (-1, -1) when `hidden` changes.
    void setObserver(std::function<void(int row, int col)> observer) {
        observer_ = std::move(observer);
    }

private:
    struct Stored {
        std::string text;
        uint32_t color = GridColor::Data;
    };
    static bool inGrid(int row, int col) {
        return row >= 0 && row < kRows && col >= 0 && col < kCols;
    }
    void changed(int row, int col);
    void setHidden(bool hidden);
    std::string distanceText(const CommandText& command, bool absolute) const;

    const EventTable& events_;
    const DeviceConfig& config_;
    std::array<std::array<Stored, kCols>, kRows> cells_{};
    std::array<CellAlign, kCols> align_{};
    bool hidden_ = false;
    uint64_t revision_ = 0;
    std::function<void(int, int)> observer_;
};

}  // namespace lintor
