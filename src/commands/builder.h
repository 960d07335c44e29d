// The command builder (frmCommand) as plain data and functions: the layout of
// the dialog for each kind, its entries, building a command text from them
// and loading a command text back. The dialog window mirrors a CommandDialog
// and applies every change it gets from these functions with its own change
// handlers held off.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/catalogue.h"

namespace lintor {

// The entry boxes of the dialog: txtData(0)..txtData(4) and txtOverride.
enum class CommandBox : int {
    None = -1,
    Data0 = 0,
    Data1 = 1,
    Data2 = 2,
    Data3 = 3,
    Data4 = 4,
    Override = 5,
};
inline constexpr int DataBoxCount = 5;
inline constexpr int OptionFrameCount = 3;

// lblData(i) with txtData(i).
struct BoxLayout {
    std::string caption;
    bool shown = false;
    int maxLength = 0;     // 0: no limit
    bool hexInput = true;  // gblnHexInput(i): the box takes hexadecimal keys
    // As many "0" as the length limit (empty for an unused box).
    std::string initialText() const {
        return std::string(static_cast<std::size_t>(maxLength), '0');
    }
    bool operator==(const BoxLayout&) const = default;
};

// fraCommonN with optCommonN(0) and optCommonN(1).
struct FrameLayout {
    std::string caption;
    std::array<std::string, 2> options;
    bool shown = false;
    bool operator==(const FrameLayout&) const = default;
};

// What SetParameterObjects lays out for a kind.
struct KindLayout {
    bool overrideShown = false;   // chkOverride
    bool directionShown = false;  // fraDirection
    std::array<BoxLayout, DataBoxCount> boxes;
    std::array<FrameLayout, OptionFrameCount> frames;
    bool operator==(const KindLayout&) const = default;
};

inline constexpr const char* OverrideInitialText = "00000000000";

// The layout of a kind (any value: unknown codes and separators hide
// everything). moveUnit is the device's MoveUnit, for the travel amount box.
KindLayout SetParameterObjects(int code, int16_t moveUnit);

// The values of the dialog's entries: everything MakeCommand reads.
struct CommandForm {
    int code = SeparatorValue;                    // item value of the selected entry
    std::array<std::string, DataBoxCount> data;   // txtData(0..4)
    std::string overrideText;                     // txtOverride
    bool overrideChecked = false;                 // chkOverride
    int direction = 0;                            // 0 "CW", 1 "CCW"
    std::array<int, OptionFrameCount> options{};  // 0 first option, 1 second
    bool operator==(const CommandForm&) const = default;
};

// The result of building: a command text, or the failing check's message and
// the box that takes the focus.
struct MakeResult {
    std::string command;  // "" for a separator, an unknown code or a failure
    std::string message;  // "" unless a check failed
    CommandBox focus = CommandBox::None;
    bool failed() const { return !message.empty(); }
};

// Builds the command text of form.code from the entries; see MakeResult.
// relativeTravel: the travel pulses are a distance whose direction is the
// direction entry (DIRECT mode, or the editor's relative position box), so
// a negative travel is refused; otherwise the signed range holds.
MakeResult MakeCommand(const CommandForm& form, bool relativeTravel = false);

// The whole dialog: its list, the selected entry, the layout and the values.
struct CommandDialog {
    std::vector<CommandEntry> entries = DesignCommandList();  // cboCommand
    int listIndex = -1;                                       // selected entry, -1 none
    KindLayout layout;                                        // visibility as currently shown
    bool overrideBoxShown = false;                            // lblOverride and txtOverride
    CommandForm form;
    // The item value of the selected entry, SeparatorValue when none.
    int selectedCode() const;
};

// Selects entry index (-1: none) and lays the dialog out for it afresh.
void SelectEntry(CommandDialog& dialog, int index, int16_t moveUnit);

// Fills the list for a context and selects the first entry; any other
// context keeps the list and selects its first entry.
void SetCommandList(CommandDialog& dialog, int context, int16_t moveUnit);

// Selects the first entry with this code and answers true; otherwise selects
// the first entry and answers false.
bool SelectCommand(CommandDialog& dialog, int code, int16_t moveUnit);

// Loads a command text into the dialog. relativeTravel: travel pulses read
// back unsigned (DIRECT mode, or the editor's relative position box).
// Never fails: what cannot be read keeps what the setup gave.
void SetParameter(CommandDialog& dialog, const std::string& text, int16_t moveUnit,
                  bool relativeTravel);

// chkOverride clicked: the override box is shown exactly while checked.
void SetOverrideChecked(CommandDialog& dialog, bool checked);

// An option of a frame chosen (frame 0..2, choice 0..1). For the initial
// setting, the table option shows or hides the stop rate and deceleration
// boxes.
void SetFrameOption(CommandDialog& dialog, int frame, int choice);

// Travel amount caption for a move unit: "移動量(mm)", "移動量(回転)",
// "移動量(°)"; nullopt for any other unit index (the box stays hidden).
std::optional<std::string> TravelAmountCaption(int16_t moveUnit);

// Pulses per unit of a move unit (its low twelve bits), 1 when 0.
int PulsesPerUnit(int16_t moveUnit);

// Linked travel boxes. The amount for a pulses text: pulses / P with three
// decimals ("0.000" when the box holds no number).
std::string TravelAmountText(const std::string& pulsesText, int16_t moveUnit);
// The pulses for an amount text: amount * P held to -2,147,483,648 ..
// 4,294,967,295 as a whole number ("0" when the box holds no number).
std::string TravelPulsesText(const std::string& amountText, int16_t moveUnit);

// Change of txtData(box) by the operator: for kinds 0x82 and 0x83, box 1
// rewrites box 2 and box 2 rewrites box 1. Answers the box rewritten, or
// CommandBox::None.
CommandBox LinkTravelBoxes(CommandDialog& dialog, int box, int16_t moveUnit);

// A key typed into an entry box of the builder: the key to keep (0 to
// discard it), and whether the focus moves on to "登録" (Enter).
struct BuilderKey {
    int key = 0;
    bool focusRegist = false;
    bool operator==(const BuilderKey&) const = default;
};
BuilderKey FilterBuilderKey(const CommandDialog& dialog, CommandBox box, int key);

// Where the dialog goes beside an editor window: its bottom edge on the
// editor's bottom edge, its left edge on the editor's right edge.
struct DialogPlace {
    int left = 0;
    int top = 0;
    bool operator==(const DialogPlace&) const = default;
};
DialogPlace PlaceBesideEditor(int editorLeft, int editorTop, int editorWidth, int editorHeight,
                              int dialogHeight);

// The list of the default initial-setting context holds fewer than two
// entries; "登録" then writes only a non-empty result.
bool IsInitialSettingList(const std::vector<CommandEntry>& entries);

// The console text for a built command: "03" and the command, or "" when
// the command is empty.
std::string ConsoleTextForCommand(const std::string& command);

// The command text in a console text: without its first two characters (the
// header), "" when it has fewer than three.
std::string CommandInConsoleText(const std::string& consoleText);

}  // namespace lintor
