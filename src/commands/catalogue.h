// The catalogue of controller commands the builder knows: kinds, codes,
// layouts, and the lists offered to each opener of the builder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lintor {

// How a kind's command text is laid out after the count and code pairs.
enum class CommandLayout {
    Stop,            // 0x80, 0x81: O [P32 with override]
    Move,            // 0x82, 0x83: O RRRR T32
    SingleStep,      // 0x84: O
    Run,             // 0x85, 0x86, 0x10, 0x11: O RRRR
    SpeedChange,     // 0x87, 0x88: O RRRR [P32 with override]
    PositionRead,    // 0x42: O
    PositionSet,     // 0x43: O P32
    Range,           // 0x02, 0x03: O NNNN
    InitialSetting,  // 0x00: O SSSS [DDDD] HHHH AAAAAA [BBBBBB]
    NoParameter,     // 0x24, 0x27, 0x41, 0x4D, 0x40, 0xFF
};

struct CommandKind {
    int code;
    const char* caption;
    CommandLayout layout;
    bool acceptsZeroRate;  // a rate of 0 is written as "0000"
};

// The line that separates groups in every list; it carries no command.
inline constexpr const char* SeparatorCaption = "－－－－－－－－－";
inline constexpr int SeparatorValue = -1;

// Option byte bits.
namespace CommandOption {
inline constexpr int DirectionCcw = 0x40;       // 0x82-0x86, 0x10, 0x11
inline constexpr int OverrideForm = 0x04;       // 0x80, 0x81, 0x87, 0x88
inline constexpr int IndexDetection = 0x01;     // 0x10, 0x11
inline constexpr int EncoderPosition = 0x01;    // 0x42, 0x43
inline constexpr int OperationEnabled = 0x80;   // 0x02, 0x03
inline constexpr int ResponseEveryTime = 0x40;  // 0x02, 0x03
inline constexpr int NoZclmpControl = 0x08;     // 0x02
inline constexpr int SCurve = 0x08;             // 0x00
inline constexpr int SeparateTables = 0x10;     // 0x00
}  // namespace CommandOption

// Every kind the builder can build, in catalogue order (22 kinds).
const std::vector<CommandKind>& CommandCatalogue();

// The kind with this code, or nullptr (0x05 and every unknown code).
const CommandKind* FindCommandKind(int code);

// One entry of the builder's list: a caption and its item value (the
// command code, or SeparatorValue for a separator line).
struct CommandEntry {
    std::string caption;
    int value;
    bool operator==(const CommandEntry&) const = default;
};

// Builder list contexts.
namespace CommandContext {
inline constexpr int EventEditor = 0;
inline constexpr int DirectConsole = 1;
inline constexpr int InitialSetting = 3;
}  // namespace CommandContext

// The entries for a context; nullopt for a context that has no list.
std::optional<std::vector<CommandEntry>> CommandListFor(int context);

// The list the dialog holds before any opener fills it: every kind in
// catalogue order, its groups separated.
std::vector<CommandEntry> DesignCommandList();

// Index of the first entry whose value equals code, or -1.
int FindCommandEntry(const std::vector<CommandEntry>& entries, int code);

}  // namespace lintor
