// The builder dialog's layout per kind, loading a command text back, the
// linked travel boxes and the builder's key rule.
#include "commands/builder.h"

#include <cmath>
#include <cstdio>

#include "commands/controller_command.h"
#include "commands/conversions.h"
#include "commands/key_filters.h"

namespace lintor {

namespace {

// Maximum characters of a pulse-rate box. It is also the number of zeros written when a zero rate
// register is loaded.
constexpr int kRateLength = 7;

// Shown and Prepared differ only in their second member. Prepared lays out a box that starts
// hidden until SetFrameOption reveals it.
BoxLayout Shown(const char* caption, int maxLength) {
    return {caption, true, maxLength, false};
}
BoxLayout Prepared(const char* caption, int maxLength) {
    return {caption, false, maxLength, false};
}
FrameLayout Frame(const char* caption, const char* first, const char* second, bool shown) {
    return {caption, {first, second}, shown};
}

// The two codes whose pulse box and travel-amount box are linked, and which allow a minus in those
// boxes.
bool IsMoveCode(int code) {
    return code == 0x82 || code == 0x83;
}

}  // namespace

// Only the top four bits of the move unit choose the caption, so 0x1190 masks to 0x1000. Any other
// top nibble gives no caption, and then no amount box is laid out.
std::optional<std::string> TravelAmountCaption(int16_t moveUnit) {
    switch (static_cast<uint16_t>(moveUnit) & 0xF000) {
        case 0x0000:
            return "移動量(mm)";
        case 0x1000:
            return "移動量(回転)";
        case 0x2000:
            return "移動量(°)";
        default:
            return std::nullopt;
    }
}

// The low twelve bits give the pulses per unit, so 0x1190 gives 0x190 = 400. Zero becomes 1 so
// callers can always divide by it.
int PulsesPerUnit(int16_t moveUnit) {
    const int pulses = static_cast<uint16_t>(moveUnit) & 0xFFF;
    return pulses == 0 ? 1 : pulses;
}

// Starts from a default KindLayout and fills only what each code uses; unknown codes get the
// defaults unchanged.
KindLayout SetParameterObjects(int code, int16_t moveUnit) {
    KindLayout k;
    auto& box = k.boxes;
    auto& frame = k.frames;
    const BoxLayout rate = Shown("パルス速度(pps)", kRateLength);
    switch (code) {
        case 0x80:
        case 0x81:
            k.overrideShown = true;
            break;
        case 0x82:
        case 0x83:
            k.directionShown = true;
            box[0] = rate;
            box[1] = Shown("動作パルス数", 11);
            // The travel-amount box is laid out only when the move unit has a known caption.
            if (const auto caption = TravelAmountCaption(moveUnit)) {
                box[2] = Shown(caption->c_str(), 15);
            }
            break;
        case 0x84:
            k.directionShown = true;
            break;
        case 0x85:
        case 0x86:
            k.directionShown = true;
            box[0] = rate;
            break;
        case 0x87:
        case 0x88:
            k.overrideShown = true;
            box[0] = rate;
            break;
        case 0x10:
        case 0x11:
            k.directionShown = true;
            box[0] = rate;
            frame[0] = Frame("INDEX検出", "なし", "あり", false);
            break;
        case 0x42:
            frame[0] = Frame("現在位置種別", "現在位置", "エンコード位置", false);
            break;
        case 0x43:
            box[0] = Shown("現在位置", 11);
            frame[0] = Frame("現在位置種別", "現在位置", "エンコード位置", false);
            break;
        case 0x02:
            box[0] = Shown("インポジション範囲", 4);
            frame[0] = Frame("インポジション動作", "禁止", "許可", true);
            frame[1] = Frame("レスポンス", "１度のみ", "毎回", true);
            frame[2] = Frame("ZCLMP信号制御", "あり", "なし", true);
            break;
        case 0x03:
            box[0] = Shown("エンコード範囲", 4);
            frame[0] = Frame("エンコード動作", "禁止", "許可", true);
            frame[1] = Frame("レスポンス", "１度のみ", "毎回", true);
            break;
        case 0x00:
            // Stop rate and deceleration count are prepared hidden; SetFrameOption shows them when
            // the second frame picks its second choice.
            box[0] = Shown("起動パルス速度(pps)", kRateLength);
            box[1] = Shown("高速パルス速度(pps)", kRateLength);
            box[2] = Prepared("停止パルス速度(pps)", kRateLength);
            box[3] = Shown("加速パルス数", 8);
            box[4] = Prepared("減速パルス数", 8);
            frame[0] = Frame("加減速方式", "直線", "Ｓ字", true);
            frame[1] = Frame("加減速テーブル", "加減速共通", "加減速別々", true);
            break;
        default:
            break;
    }
    return k;
}

int CommandDialog::selectedCode() const {
    // Any index outside entries, including -1 for no selection, reads as SeparatorValue.
    if (listIndex < 0 || listIndex >= static_cast<int>(entries.size())) return SeparatorValue;
    return entries[static_cast<std::size_t>(listIndex)].value;
}

void SelectEntry(CommandDialog& dialog, int index, int16_t moveUnit) {
    // An out-of-range index becomes -1, which clears the selection but keeps the current layout
    // and form.
    if (index < 0 || index >= static_cast<int>(dialog.entries.size())) index = -1;
    dialog.listIndex = index;
    if (index < 0) return;  // nothing selected: the layout stays as it is

    const int code = dialog.selectedCode();
    // Selecting rebuilds the layout for the code, hides the override box and replaces the form.
    // The code is set, the override text and each data box get their initial texts, and every
    // other member keeps CommandForm's defaults.
    dialog.layout = SetParameterObjects(code, moveUnit);
    dialog.overrideBoxShown = false;
    CommandForm form;
    form.code = code;
    form.overrideText = OverrideInitialText;
    for (int i = 0; i < DataBoxCount; ++i) {
        form.data[static_cast<std::size_t>(i)] =
            dialog.layout.boxes[static_cast<std::size_t>(i)].initialText();
    }
    dialog.form = form;
}

void SetCommandList(CommandDialog& dialog, int context, int16_t moveUnit) {
    // When the context has no list the old entries stay; either way the first entry is then
    // selected.
    if (auto list = CommandListFor(context)) dialog.entries = std::move(*list);
    SelectEntry(dialog, 0, moveUnit);
}

bool SelectCommand(CommandDialog& dialog, int code, int16_t moveUnit) {
    const int index = FindCommandEntry(dialog.entries, code);
    // An unknown code still selects the first entry, but returns false so the caller can stop
    // loading.
    SelectEntry(dialog, index < 0 ? 0 : index, moveUnit);
    return index >= 0;
}

void SetOverrideChecked(CommandDialog& dialog, bool checked) {
    dialog.form.overrideChecked = checked;
    // The override box's visibility always follows the check state.
    dialog.overrideBoxShown = checked;
}

void SetFrameOption(CommandDialog& dialog, int frame, int choice) {
    if (frame < 0 || frame >= OptionFrameCount) return;
    // Any choice other than 1 is stored as 0.
    dialog.form.options[static_cast<std::size_t>(frame)] = choice == 1 ? 1 : 0;
    // For code 0x00, the second frame shows or hides the stop-rate box and the deceleration-count
    // box together.
    if (frame == 1 && dialog.selectedCode() == 0x00) {
        const bool separate = choice == 1;
        dialog.layout.boxes[2].shown = separate;
        dialog.layout.boxes[4].shown = separate;
    }
}

void SetParameter(CommandDialog& dialog, const std::string& text, int16_t moveUnit,
                  bool relativeTravel) {
    // A field is taken only when it is all hexadecimal digits; otherwise its
    // entry keeps what the setup gave it.
    namespace S = CommandSpans;
    const CommandText command(text);
    const auto code = command.code();
    // Text with no readable code resets the dialog to the first entry with its initial form.
    if (!code) {
        SelectEntry(dialog, 0, moveUnit);
        return;
    }
    if (!SelectCommand(dialog, *code, moveUnit)) return;

    CommandForm& form = dialog.form;
    // length gates each case: a field is loaded only when the text reaches its end, so a span at 4
    // with width 8 needs 12 characters.
    const std::size_t length = text.size();
    // The length that holds a field whole.
    auto holds = [](CommandSpan s) { return s.at + s.width; };
    auto loadDirection = [&] {
        if (const auto ccw = command.ccw()) form.direction = *ccw ? 1 : 0;
    };
    auto loadRate = [&] {
        if (const auto reg = command.rate()) {
            // A zero rate register fills the box with seven zeros; any other value is converted by
            // RegisterToRate.
            form.data[0] =
                *reg == 0 ? std::string(kRateLength, '0') : std::to_string(RegisterToRate(*reg));
        }
    };
    auto loadOverride = [&](CommandSpan position) {
        SetOverrideChecked(dialog, true);
        const auto bits = command.field(position);
        // An unreadable override field still checks the box but restores the initial override
        // text.
        form.overrideText = bits ? std::to_string(SignedPositionValue(*bits)) : OverrideInitialText;
    };
    // A rate of 0 leaves the initial setting's box as it is.
    auto loadNonZeroRate = [&](CommandSpan rate, std::size_t box) {
        const auto reg = command.field(rate);
        if (reg && *reg != 0)
            form.data[box] = std::to_string(RegisterToRate(static_cast<uint16_t>(*reg)));
    };
    auto loadCount = [&](CommandSpan count, std::size_t box) {
        if (const auto value = command.field(count)) form.data[box] = std::to_string(*value);
    };

    switch (*code) {
        case 0x80:
        case 0x81:
            // A text too short to hold the position clears the override check; otherwise the
            // override is checked and loaded.
            if (length < holds(S::Position)) {
                SetOverrideChecked(dialog, false);
            } else {
                loadOverride(S::Position);
            }
            break;
        case 0x82:
        case 0x83: {
            // When the text is too short for the travel field, nothing past the selection is
            // loaded and the form keeps its initial texts.
            if (length < holds(S::Travel)) return;
            loadDirection();
            loadRate();
            if (const auto travel = command.travel()) {
                // The travel is split into its high and low 16-bit halves. The pulse box is then
                // copied into the amount box through LinkTravelBoxes.
                form.data[1] = std::to_string(
                    TravelPulsesValue(static_cast<uint16_t>(*travel >> 16),
                                      static_cast<uint16_t>(*travel), relativeTravel));
                LinkTravelBoxes(dialog, 1, moveUnit);
            }
            break;
        }
        case 0x84:
            if (length < holds(S::Option)) return;
            loadDirection();
            break;
        case 0x85:
        case 0x86:
        case 0x10:
        case 0x11:
            if (length < holds(S::Rate)) return;
            loadDirection();
            loadRate();
            break;
        case 0x87:
        case 0x88:
            if (length < holds(S::Rate)) return;
            loadDirection();
            loadRate();
            // Direction and rate are already loaded, so a text that holds the rate but not the
            // speed position keeps them and only clears the override.
            if (length < holds(S::SpeedPosition)) {
                SetOverrideChecked(dialog, false);
            } else {
                loadOverride(S::SpeedPosition);
            }
            break;
        case 0x43:
            if (length < holds(S::Position)) return;
            // Characters 11 on: the position's second half and whatever follows.
            if (IsHexText(std::string_view(text).substr(S::Position.at + 4))) {
                const auto bits = command.field(S::Position);
                if (!bits) return;  // unreadable: loading ends here
                form.data[0] = std::to_string(SignedPositionValue(*bits));
            } else {
                form.data[0] = "0";
            }
            break;
        case 0x00: {
            // Option bits are read without a length check. The S-curve bit sets the first frame
            // and the separate-tables bit the second, which also decides which spans follow and
            // how long the text must be.
            const auto bits = command.option();
            if (bits) SetFrameOption(dialog, 0, (*bits & CommandOption::SCurve) ? 1 : 0);
            if (bits && (*bits & CommandOption::SeparateTables)) {
                SetFrameOption(dialog, 1, 1);
                // With separate tables the text must reach the end of the deceleration count, and
                // the high rate and acceleration count sit at their separate-table spans.
                if (length < holds(S::DecelCount)) return;
                loadNonZeroRate(S::Rate, 0);
                loadNonZeroRate(S::StopRate, 2);
                loadNonZeroRate(S::HighRate(true), 1);
                loadCount(S::AccelCount(true), 3);
                loadCount(S::DecelCount, 4);
            } else {
                SetFrameOption(dialog, 1, 0);
                if (length < holds(S::AccelCount(false))) return;
                loadNonZeroRate(S::Rate, 0);
                loadNonZeroRate(S::HighRate(false), 1);
                loadCount(S::AccelCount(false), 3);
            }
            break;
        }
        default:
            break;
    }
}

std::string TravelAmountText(const std::string& pulsesText, int16_t moveUnit) {
    const auto pulses = ParseDecimal(pulsesText);
    // Unparsable text gives 0.000, as does a result that rounds to zero.
    if (!pulses) return "0.000";
    // Thousandths, to the nearest (halves away from zero).
    const long double thousandths = std::round(*pulses * 1000 / PulsesPerUnit(moveUnit));
    if (thousandths == 0) return "0.000";
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0Lf", std::fabs(thousandths));
    std::string text(digits);
    // Pads so at least one digit stays before the point, so 13 thousandths become 0013 and then
    // 0.013.
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    text.insert(text.size() - 3, ".");
    // The sign is added after formatting the absolute value, so a negative amount reads -0.013.
    return thousandths < 0 ? "-" + text : text;
}

std::string TravelPulsesText(const std::string& amountText, int16_t moveUnit) {
    const auto amount = ParseDecimal(amountText);
    // Unparsable text gives 0 without clamping.
    if (!amount) return "0";
    // Multiplies the amount by pulses per unit, rounds, then clamps to
    // MinTravelPulses..MaxTravelPulses; 3.085 at 400 per unit gives 1234.
    long double pulses = std::round(*amount * PulsesPerUnit(moveUnit));
    if (pulses < MinTravelPulses) pulses = MinTravelPulses;
    if (pulses > MaxTravelPulses) pulses = MaxTravelPulses;
    return std::to_string(static_cast<int64_t>(pulses));
}

CommandBox LinkTravelBoxes(CommandDialog& dialog, int box, int16_t moveUnit) {
    // Works only for move codes. Editing box 1 rewrites box 2 and returns Data2, editing box 2
    // rewrites box 1 and returns Data1, and any other box returns None, which tells the caller
    // which other box changed.
    if (!IsMoveCode(dialog.selectedCode())) return CommandBox::None;
    auto& data = dialog.form.data;
    if (box == 1) {
        data[2] = TravelAmountText(data[1], moveUnit);
        return CommandBox::Data2;
    }
    if (box == 2) {
        data[1] = TravelPulsesText(data[2], moveUnit);
        return CommandBox::Data1;
    }
    return CommandBox::None;
}

BuilderKey FilterBuilderKey(const CommandDialog& dialog, CommandBox box, int key) {
    // Enter yields key 0 with the second member true; every other path sets it false.
    if (key == KeyEnter) return {0, true};
    const int index = static_cast<int>(box);
    // A box marked for hex input gets only FilterHexKey's result, before any minus or point rule
    // is tried.
    if (index >= 0 && index < DataBoxCount &&
        dialog.layout.boxes[static_cast<std::size_t>(index)].hexInput) {
        return {FilterHexKey(key), false};
    }
    const int code = dialog.selectedCode();
    const bool travelBox =
        IsMoveCode(code) && (box == CommandBox::Data1 || box == CommandBox::Data2);
    // A minus passes in the override box, in either travel box of a move code, and in the first
    // data box of code 0x43. A point passes only in the travel-amount box, and every other key
    // goes through FilterDigitKey.
    if (key == '-' &&
        (box == CommandBox::Override || travelBox || (box == CommandBox::Data0 && code == 0x43))) {
        return {key, false};
    }
    if (key == '.' && IsMoveCode(code) && box == CommandBox::Data2) return {key, false};
    return {FilterDigitKey(key), false};
}

DialogPlace PlaceBesideEditor(int editorLeft, int editorTop, int editorWidth, int editorHeight,
                              int dialogHeight) {
    // Puts the dialog's left edge at the editor's right edge and lines up the bottoms. An editor
    // at 100,50 sized 400x300 with a 200-high dialog gives 500,150.
    return {editorLeft + editorWidth, editorTop + editorHeight - dialogHeight};
}

bool IsInitialSettingList(const std::vector<CommandEntry>& entries) {
    // An empty list also counts as the initial-setting list.
    return entries.size() < 2;
}

std::string ConsoleTextForCommand(const std::string& command) {
    // An empty command stays empty instead of becoming the bare prefix "03".
    return command.empty() ? std::string() : "03" + command;
}

std::string CommandInConsoleText(const std::string& consoleText) {
    // Drops the first two characters. A text of two characters or fewer gives an empty string, so
    // "03" alone gives "".
    return consoleText.size() > 2 ? consoleText.substr(2) : std::string();
}

}  // namespace lintor
