// Building a command text from the builder's entries.
#include <optional>

#include "commands/builder.h"
#include "commands/conversions.h"

namespace lintor {

namespace {

// One numeric check: the number in a box, its range and its two messages.
struct NumberCheck {
    // Override selects the override text; any other value indexes the form's data boxes.
    CommandBox box;
    int64_t low;
    int64_t high;
    const char* notNumber;
    const char* outOfRange;
    // When set, exactly 0 passes even though it lies below low.
    bool zeroAccepted = false;
};

// Reads the numbers one at a time, keeping only the first failure. After it, every Read returns
// nullopt without looking at its box. If both the start and high rates are bad, the start rate's
// message and box are the ones reported.
class Checker {
public:
    explicit Checker(const CommandForm& form) : form_(form) {}

    // The whole number in the check's box, or nullopt after recording the
    // failure (only the first failure counts).
    std::optional<int64_t> Read(const NumberCheck& check) {
        if (failed()) return std::nullopt;
        const std::string& text = check.box == CommandBox::Override
                                      ? form_.overrideText
                                      : form_.data[static_cast<std::size_t>(check.box)];
        const auto value = ParseDecimal(text);
        if (!value) return Fail(check.notNumber, check.box);
        // Zero is returned before the range test and without rounding.
        if (check.zeroAccepted && *value == 0) return 0;
        // The range is tested before rounding. Only an in-range value reaches RoundHalfEven.
        if (*value < check.low || *value > check.high) return Fail(check.outOfRange, check.box);
        return RoundHalfEven(*value);
    }

    // A failure is recognised by a non-empty message, so every check's messages must be non-empty.
    bool failed() const { return !result_.message.empty(); }
    MakeResult failure() const { return result_; }

private:
    // Returns nullopt so that Read can pass it straight back as its own result.
    std::nullopt_t Fail(const char* message, CommandBox box) {
        result_.message = message;
        result_.focus = box;
        return std::nullopt;
    }

    const CommandForm& form_;
    MakeResult result_;
};

// The rate always comes from the first data box. Whether 0 is allowed depends on the caller.
NumberCheck RateCheck(bool zeroAccepted) {
    return {CommandBox::Data0,
            MinRate,
            MaxRate,
            "パルス速度異常。数値と認識できません。",
            "パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。",
            zeroAccepted};
}

// An absolute travel is a signed target checked over the full range. Its out-of-range message adds
// no range text.
const NumberCheck kTravelCheck = {CommandBox::Data1, MinTravelPulses, MaxTravelPulses,
                                  "パルス数異常。数値と認識できません。", "パルス数異常。"};
// A relative travel is a distance: its direction is the direction entry.
const NumberCheck kRelativeTravelCheck = {
    CommandBox::Data1, 0, MaxTravelPulses, "パルス数異常。数値と認識できません。",
    "パルス数異常。相対位置指定ではパルス数は0-4294967295の範囲で指定してください。"
    "移動の向き（符号）は回転方向で指定します。"};

const NumberCheck kOverrideCheck = {CommandBox::Override, MinPosition, MaxPosition,
                                    "オーバーライド位置異常。数値と認識できません。",
                                    "オーバーライド位置異常。オーバーライド位置は-2147483648 から "
                                    "+2147483647の範囲で指定してください。"};

const NumberCheck kPositionCheck = {
    CommandBox::Data0, MinPosition, MaxPosition, "位置データ異常。数値と認識できません。",
    "位置データ異常。位置データは-2147483648 から +2147483647の範囲で指定してください。"};

const NumberCheck kStartRateCheck = {
    CommandBox::Data0, MinRate, MaxRate, "起動パルス速度異常。数値と認識できません。",
    "起動パルス速度異常。起動パルス速度は123-2000000(pps)の範囲で指定してください。"};
const NumberCheck kHighRateCheck = {
    CommandBox::Data1, MinRate, MaxRate, "高速パルス速度異常。数値と認識できません。",
    "高速パルス速度異常。高速パルス速度は123-2000000(pps)の範囲で指定してください。"};
const NumberCheck kAccelerationCheck = {
    CommandBox::Data3, MinPulseCount, MaxPulseCount, "加速パルス数異常。数値と認識できません。",
    "加速パルス数異常。加速パルス数は16-16777215の範囲で指定してください。"};
const NumberCheck kStopRateCheck = {
    CommandBox::Data2, MinRate, MaxRate, "減速パルス速度異常。数値と認識できません。",
    "減速パルス速度異常。パルス速度は123-2000000(pps)の範囲で指定してください。"};
const NumberCheck kDecelerationCheck = {
    CommandBox::Data4, MinPulseCount, MaxPulseCount, "減速パルス数異常。数値と認識できません。",
    "減速パルス数異常。加速パルス数は16-16777215の範囲で指定してください。"};

// The message stays empty, so the result does not count as failed.
MakeResult Built(std::string command) {
    MakeResult result;
    result.command = std::move(command);
    return result;
}

}  // namespace

MakeResult MakeCommand(const CommandForm& form, bool relativeTravel) {
    // An unknown code gives a default MakeResult, with no command and no message.
    const CommandKind* kind = FindCommandKind(form.code);
    if (kind == nullptr) return {};

    Checker check(form);
    // The code becomes a two-digit hexadecimal field; code 0x81 gives the digits 81.
    const std::string code = HexField(static_cast<uint64_t>(form.code), 2);
    // The direction bit is set only for CCW, that is direction 1.
    const int direction = form.direction == 1 ? CommandOption::DirectionCcw : 0;
    // Gives `bit` when the frame's second option is chosen, otherwise 0.
    auto second = [&](int frame, int bit) {
        return form.options[static_cast<std::size_t>(frame)] == 1 ? bit : 0;
    };
    auto option = [](int bits) { return HexField(static_cast<uint64_t>(bits), 2); };

    switch (kind->layout) {
        case CommandLayout::Stop: {
            // Without an override there are no parameters. For code 0x81 the text is "02" + "81" +
            // "00", that is "028100".
            if (!form.overrideChecked) return Built("02" + code + "00");
            const auto position = check.Read(kOverrideCheck);
            if (!position) return check.failure();
            return Built("06" + code + "04" + SignedPositionField(*position));
        }
        case CommandLayout::Move: {
            const auto rate = check.Read(RateCheck(kind->acceptsZeroRate));
            // Both reads run before the failure test. A bad rate makes the travel read return
            // nullopt at once, so the rate's message is the one shown.
            const auto travel = check.Read(relativeTravel ? kRelativeTravelCheck : kTravelCheck);
            if (check.failed()) return check.failure();
            return Built("08" + code + option(direction) + RateField(*rate) +
                         TravelPulsesField(*travel));
        }
        case CommandLayout::SingleStep:
            return Built("02" + code + option(direction));
        case CommandLayout::Run: {
            const auto rate = check.Read(RateCheck(kind->acceptsZeroRate));
            if (!rate) return check.failure();
            int bits = direction;
            // Only codes 0x10 and 0x11 take the index-detection bit, from option frame 0.
            if (form.code == 0x10 || form.code == 0x11)
                bits |= second(0, CommandOption::IndexDetection);
            return Built("04" + code + option(bits) + RateField(*rate));
        }
        case CommandLayout::SpeedChange: {
            // A speed change never accepts a zero rate, whatever the kind allows.
            const auto rate = check.Read(RateCheck(false));
            if (!rate) return check.failure();
            if (!form.overrideChecked) return Built("04" + code + "00" + RateField(*rate));
            const auto position = check.Read(kOverrideCheck);
            if (!position) return check.failure();
            return Built("08" + code + "04" + RateField(*rate) + SignedPositionField(*position));
        }
        case CommandLayout::PositionRead:
            return Built("02" + code + option(second(0, CommandOption::EncoderPosition)));
        case CommandLayout::PositionSet: {
            const auto position = check.Read(kPositionCheck);
            if (!position) return check.failure();
            return Built("06" + code + option(second(0, CommandOption::EncoderPosition)) +
                         SignedPositionField(*position));
        }
        case CommandLayout::Range: {
            int bits = second(0, CommandOption::OperationEnabled) |
                       second(1, CommandOption::ResponseEveryTime);
            // Code 0x02 alone adds the bit from option frame 2.
            if (form.code == 0x02) bits |= second(2, CommandOption::NoZclmpControl);
            // The range field is built from the raw text of the first data box with no numeric
            // check, so this layout cannot fail.
            return Built("04" + code + option(bits) + RangeField(form.data[0]));
        }
        case CommandLayout::InitialSetting: {
            // Separate tables are chosen by option frame 1. Only then are the stop rate and
            // deceleration read, and the command switches from the "09" form to the "0E" form with
            // two extra fields.
            const bool separate = form.options[1] == 1;
            const auto start = check.Read(kStartRateCheck);
            const auto high = check.Read(kHighRateCheck);
            const auto acceleration = check.Read(kAccelerationCheck);
            std::optional<int64_t> stop;
            std::optional<int64_t> deceleration;
            if (separate) {
                stop = check.Read(kStopRateCheck);
                deceleration = check.Read(kDecelerationCheck);
            }
            // All the reads above run first, so the message and focus are those of the first bad
            // box in reading order.
            if (check.failed()) return check.failure();
            const int bits =
                second(0, CommandOption::SCurve) | (separate ? CommandOption::SeparateTables : 0);
            if (!separate) {
                return Built("09" + code + option(bits) + RateField(*start) + RateField(*high) +
                             PulseCountField(*acceleration));
            }
            return Built("0E" + code + option(bits) + RateField(*start) + RateField(*stop) +
                         RateField(*high) + PulseCountField(*acceleration) +
                         PulseCountField(*deceleration));
        }
        case CommandLayout::NoParameter:
            return Built("01" + code);
    }
    // Reached only for a layout value outside the listed cases; it builds nothing.
    return {};
}

}  // namespace lintor
