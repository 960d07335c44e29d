/*
 * Holds the fixed table of command kinds and builds the builder's lists from sequences of codes.
 * CommandCatalogue owns one static table, and FindCommandKind scans it and hands out pointers into
 * it. MakeList turns a code sequence into entries, taking each caption from the table and writing
 * a separator line for SeparatorValue; CommandListFor and DesignCommandList build every list
 * through it. FindCommandEntry maps a code back to a list index.
 */
#include "commands/catalogue.h"

namespace lintor {

const std::vector<CommandKind>& CommandCatalogue() {
    using L = CommandLayout;
    // Built on the first call and const afterwards, so the pointers FindCommandKind returns into
    // it stay valid for the rest of the program.
    static const std::vector<CommandKind> kinds = {
        {0x80, "即停止", L::Stop, false},
        {0x81, "減速停止", L::Stop, false},
        {0x82, "加減速動作", L::Move, true},
        {0x83, "定速動作", L::Move, false},
        {0x84, "シングルステップ", L::SingleStep, false},
        {0x85, "連続高速動作", L::Run, true},
        {0x86, "連続定速動作", L::Run, false},
        {0x87, "加減速速度変更", L::SpeedChange, false},
        {0x88, "即時速度変更", L::SpeedChange, false},
        {0x10, "定速原点サーチ", L::Run, false},
        {0x11, "高速原点復帰", L::Run, true},
        {0x24, "アラームクリア", L::NoParameter, false},
        {0x27, "制御端子読出", L::NoParameter, false},
        {0x41, "テーブル読出", L::NoParameter, false},
        {0x42, "現在位置読出", L::PositionRead, false},
        {0x43, "現在位置設定", L::PositionSet, false},
        {0x4D, "バージョン読出", L::NoParameter, false},
        {0x40, "ステータス読出", L::NoParameter, false},
        {0x02, "インポジション設定", L::Range, false},
        {0x03, "エンコード設定", L::Range, false},
        {0x00, "初期設定", L::InitialSetting, false},
        {0xFF, "リセット", L::NoParameter, false},
    };
    return kinds;
}

const CommandKind* FindCommandKind(int code) {
    // Linear scan in catalogue order; the first kind with a matching code wins.
    for (const auto& kind : CommandCatalogue()) {
        if (kind.code == code) return &kind;
    }
    return nullptr;
}

namespace {

// Each code other than SeparatorValue has to be in the catalogue, because its caption is read
// through the pointer FindCommandKind returns with no null check.
std::vector<CommandEntry> MakeList(std::initializer_list<int> codes) {
    std::vector<CommandEntry> list;
    for (int code : codes) {
        if (code == SeparatorValue) {
            list.push_back({SeparatorCaption, SeparatorValue});
        } else {
            list.push_back({FindCommandKind(code)->caption, code});
        }
    }
    return list;
}

constexpr int kSep = SeparatorValue;

}  // namespace

// Context 2, and any value not listed, gives nullopt.
std::optional<std::vector<CommandEntry>> CommandListFor(int context) {
    switch (context) {
        case CommandContext::EventEditor:
            return MakeList({kSep, 0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88, 0x10, 0x11, kSep,
                             0x43, kSep, 0x00, 0xFF});
        case CommandContext::DirectConsole:
            return MakeList({kSep, 0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88, 0x10, 0x11,
                             kSep, 0x24, 0x27, 0x41, 0x42, 0x43, 0x4D, 0x40, kSep, 0x00, 0xFF});
        case CommandContext::InitialSetting:
            // The initial-setting list is the single entry 0x00, with no separator line.
            return MakeList({0x00});
        default:
            return std::nullopt;
    }
}

std::vector<CommandEntry> DesignCommandList() {
    return MakeList({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x10, 0x11, kSep, 0x24,
                     0x27, 0x41, 0x42, 0x43, 0x4D, 0x40, kSep, 0x02, 0x03, kSep, 0x00, 0xFF});
}

// All separator lines share SeparatorValue, so looking up SeparatorValue finds the first separator
// (index 0 in the editor and console lists).
int FindCommandEntry(const std::vector<CommandEntry>& entries, int code) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].value == code) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace lintor
