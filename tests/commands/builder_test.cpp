/*
 * Checks the command builder dialog from end to end. SetCommandList fills the dialog's list for a
 * context, and SelectCommand picks a kind and lays out its boxes and frames through
 * SetParameterObjects. SetParameter loads an existing command text into the form, and MakeCommand
 * builds text back from that form. LinkTravelBoxes keeps the pulses and amount boxes in step, and
 * FilterBuilderKey decides which keys each box admits. The helpers replay the order the dialog
 * needs: fill the list first, then load or select.
 */
#include "commands/builder.h"

#include <gtest/gtest.h>

namespace lintor {
namespace {

constexpr int16_t kMm = 0;  // 1 pulse per mm

// The dialog as an opener leaves it after filling its list.
CommandDialog Opened(int context, int16_t moveUnit = kMm) {
    CommandDialog d;
    SetCommandList(d, context, moveUnit);
    return d;
}

// Runs Opened and then SetParameter, so a text is only ever read into a dialog whose list is
// already filled. relative is passed through; as TravelReadsBackSignedOrUnsigned shows, it makes
// the travel read as unsigned.
CommandDialog Loaded(int context, const std::string& text, bool relative = false,
                     int16_t moveUnit = kMm) {
    CommandDialog d = Opened(context, moveUnit);
    SetParameter(d, text, moveUnit, relative);
    return d;
}

std::string Caption(const CommandDialog& d) {
    // Indexes entries with listIndex unchecked, so listIndex must point into the filled list.
    return d.entries[static_cast<std::size_t>(d.listIndex)].caption;
}

TEST(SetParameterObjects, LaysOutEachKind) {
    // A box's limit sets its initialText: limit 11 starts as eleven zeros, while the unused box
    // has limit 0 and starts empty.
    const KindLayout move = SetParameterObjects(0x82, kMm);
    EXPECT_FALSE(move.overrideShown);
    EXPECT_TRUE(move.directionShown);
    EXPECT_EQ(move.boxes[0], (BoxLayout{"パルス速度(pps)", true, 7, false}));
    EXPECT_EQ(move.boxes[1], (BoxLayout{"動作パルス数", true, 11, false}));
    EXPECT_EQ(move.boxes[2], (BoxLayout{"移動量(mm)", true, 15, false}));
    EXPECT_EQ(move.boxes[3], BoxLayout{});  // unused: hidden, no caption, no limit, hex keys
    EXPECT_EQ(move.boxes[1].initialText(), "00000000000");
    EXPECT_EQ(move.boxes[3].initialText(), "");
    EXPECT_FALSE(move.frames[0].shown);

    // Stop (0x80) shows the override but neither direction nor a rate box; speed change (0x88)
    // shows both the override and a rate box.
    const KindLayout stop = SetParameterObjects(0x80, kMm);
    EXPECT_TRUE(stop.overrideShown);
    EXPECT_FALSE(stop.directionShown);
    EXPECT_FALSE(stop.boxes[0].shown);

    const KindLayout speed = SetParameterObjects(0x88, kMm);
    EXPECT_TRUE(speed.overrideShown);
    EXPECT_FALSE(speed.directionShown);
    EXPECT_TRUE(speed.boxes[0].shown);

    const KindLayout origin = SetParameterObjects(0x10, kMm);
    EXPECT_EQ(origin.frames[0], (FrameLayout{"INDEX検出", {"なし", "あり"}, false}));

    const KindLayout inPosition = SetParameterObjects(0x02, kMm);
    EXPECT_EQ(inPosition.boxes[0], (BoxLayout{"インポジション範囲", true, 4, false}));
    EXPECT_EQ(inPosition.frames[2], (FrameLayout{"ZCLMP信号制御", {"あり", "なし"}, true}));
    // The third frame is shown for 0x02 only; 0x03 keeps it hidden.
    EXPECT_FALSE(SetParameterObjects(0x03, kMm).frames[2].shown);

    const KindLayout init = SetParameterObjects(0x00, kMm);
    // The stop rate and deceleration boxes are laid out but stay hidden until frame 1 chooses
    // separate tables, as SetFrameOption shows below.
    EXPECT_EQ(init.boxes[2], (BoxLayout{"停止パルス速度(pps)", false, 7, false}));  // prepared
    EXPECT_EQ(init.boxes[4], (BoxLayout{"減速パルス数", false, 8, false}));
    EXPECT_EQ(init.frames[1], (FrameLayout{"加減速テーブル", {"加減速共通", "加減速別々"}, true}));

    // Codes with nothing to enter, a negative code and 0x05 all get the default KindLayout.
    for (int code : {0x24, 0x27, 0x41, 0x4D, 0x40, 0xFF, -1, 0x05}) {
        EXPECT_EQ(SetParameterObjects(code, kMm), KindLayout{}) << code;
    }
}

TEST(SetParameterObjects, TravelAmountFollowsTheMoveUnit) {
    const struct {
        int16_t moveUnit;
        const char* caption;  // nullptr: box hidden
    } cases[] = {
        {0, "移動量(mm)"},     {100, "移動量(mm)"}, {4296, "移動量(回転)"},
        {0x2000, "移動量(°)"}, {0x3000, nullptr},   {static_cast<int16_t>(0x8000), nullptr},
    };
    for (const auto& c : cases) {
        // The cases fit the bits from 0x1000 upward choosing the unit: 0 gives mm, 0x1000 rotation
        // and 0x2000 degrees. 0x3000 or the top bit hides the box. 100 and 4296 differ only below
        // 0x1000.
        const BoxLayout box = SetParameterObjects(0x83, c.moveUnit).boxes[2];
        EXPECT_EQ(box.shown, c.caption != nullptr) << c.moveUnit;
        EXPECT_EQ(box.caption, c.caption ? c.caption : "") << c.moveUnit;
    }
}

TEST(CommandDialog, ListsAndSelection) {
    // A freshly filled list selects index 0, which is the separator, so no kind is chosen yet.
    CommandDialog d = Opened(0);
    EXPECT_EQ(d.listIndex, 0);
    EXPECT_EQ(d.selectedCode(), SeparatorValue);

    // A successful select also resets the form: data[0] takes its box's initial text of eleven
    // zeros.
    EXPECT_TRUE(SelectCommand(d, 0x43, kMm));
    EXPECT_EQ(Caption(d), "現在位置設定");
    EXPECT_EQ(d.form.data[0], "00000000000");
    // A failed select returns false and moves the selection back to index 0; it does not keep the
    // 0x43 entry.
    EXPECT_FALSE(SelectCommand(d, 0x24, kMm));  // not offered to the editor
    EXPECT_EQ(d.listIndex, 0);

    // An unknown context keeps the list and selects its first entry.
    SelectCommand(d, 0xFF, kMm);
    SetCommandList(d, 7, kMm);
    EXPECT_EQ(d.entries, *CommandListFor(0));
    EXPECT_EQ(d.listIndex, 0);

    // Context 3 lists only the initial setting, so index 0 already holds it.
    CommandDialog init = Opened(3);
    EXPECT_EQ(Caption(init), "初期設定");
    EXPECT_TRUE(IsInitialSettingList(init.entries));
    EXPECT_FALSE(IsInitialSettingList(d.entries));
}

TEST(CommandDialog, SelectingSetsTheEntriesUpAfresh) {
    CommandDialog d = Opened(1);
    SelectCommand(d, 0x87, kMm);
    SetOverrideChecked(d, true);
    d.form.overrideText = "5";
    d.form.data[0] = "1000";
    // Selecting the same kind again still resets everything: the override check, its box and both
    // texts go back to their initial values.
    SelectCommand(d, 0x87, kMm);
    EXPECT_FALSE(d.form.overrideChecked);
    EXPECT_FALSE(d.overrideBoxShown);
    EXPECT_EQ(d.form.overrideText, "00000000000");
    EXPECT_EQ(d.form.data[0], "0000000");

    SelectCommand(d, 0x00, kMm);
    // Option 1 of frame 1 (separate tables) shows the stop rate and deceleration boxes, and option
    // 0 hides them again.
    SetFrameOption(d, 1, 1);
    EXPECT_TRUE(d.layout.boxes[2].shown);
    EXPECT_TRUE(d.layout.boxes[4].shown);
    SetFrameOption(d, 1, 0);
    EXPECT_FALSE(d.layout.boxes[2].shown);
    EXPECT_FALSE(d.layout.boxes[4].shown);
}

TEST(SetParameter, LoadsCommandTexts) {
    {
        SCOPED_TRACE("empty text: the separator at the top, nothing shown, builds empty");
        const CommandDialog d = Loaded(0, "");
        EXPECT_EQ(d.listIndex, 0);
        // With the separator selected the layout is empty, and MakeCommand yields no text.
        EXPECT_EQ(d.layout, KindLayout{});
        EXPECT_EQ(MakeCommand(d.form).command, "");
    }
    {
        SCOPED_TRACE("a kind the list does not offer");
        // 0x24 is only in context 1's list, so context 0 stays on the separator.
        EXPECT_EQ(Loaded(0, "0124").listIndex, 0);
        EXPECT_EQ(Caption(Loaded(1, "0124")), "アラームクリア");
    }
    {
        SCOPED_TRACE("stop with override");
        // The text reads as count 06, code 80, option 04 and travel FFFFFF9C. Option bit 0x04
        // checks the override, the signed travel gives -100, and rebuilding returns the same text.
        const CommandDialog d = Loaded(0, "068004FFFFFF9C");
        EXPECT_EQ(Caption(d), "即停止");
        EXPECT_TRUE(d.form.overrideChecked);
        EXPECT_TRUE(d.overrideBoxShown);
        EXPECT_EQ(d.form.overrideText, "-100");
        EXPECT_EQ(MakeCommand(d.form).command, "068004FFFFFF9C");
    }
    {
        SCOPED_TRACE("stop with an unreadable override position");
        // The override bit still checks the box, but the unreadable position leaves its text at
        // the eleven initial zeros.
        const CommandDialog d = Loaded(0, "068104FFFFFFZZ");
        EXPECT_TRUE(d.form.overrideChecked);
        EXPECT_EQ(d.form.overrideText, "00000000000");
    }
    {
        SCOPED_TRACE("a header-less console text");
        // CommandInConsoleText drops the two-character header and leaves 028000, a stop with
        // option 00, so the override stays off.
        const CommandDialog d = Loaded(1, CommandInConsoleText("03028000"));
        EXPECT_EQ(Caption(d), "即停止");
        EXPECT_FALSE(d.form.overrideChecked);
    }
    {
        SCOPED_TRACE("initial setting, separate tables");
        // Option 0x18 sets options {1,1,0}. The rates convert through the rate register (1F40 to
        // 1000, 0640 to 5000, 2710 to 800), and the counts are plain hex (0007D0 to 2000, 000BB8
        // to 3000).
        const CommandDialog d = Loaded(0, "0E00181F40271006400007D0000BB8");
        EXPECT_EQ(Caption(d), "初期設定");
        EXPECT_EQ(d.form.options, (std::array<int, 3>{1, 1, 0}));
        EXPECT_TRUE(d.layout.boxes[2].shown);
        EXPECT_TRUE(d.layout.boxes[4].shown);
        EXPECT_EQ(d.form.data, (std::array<std::string, 5>{"1000", "5000", "800", "2000", "3000"}));
        EXPECT_EQ(MakeCommand(d.form).command, "0E00181F40271006400007D0000BB8");
    }
    {
        SCOPED_TRACE("initial setting, common table, lower case");
        // A common-table text has no stop rate or deceleration count, so those boxes keep their
        // zeros. MakeCommand writes the hex in upper case.
        const CommandDialog d = Loaded(3, "0900001f4006400007d0");
        EXPECT_EQ(d.form.data,
                  (std::array<std::string, 5>{"1000", "5000", "0000000", "2000", "00000000"}));
        EXPECT_EQ(MakeCommand(d.form).command, "0900001F4006400007D0");
    }
    {
        SCOPED_TRACE("a short initial setting keeps the zeros");
        // The rate 1F40 is complete yet is not loaded: a text shorter than its layout only selects
        // the kind.
        const CommandDialog d = Loaded(0, "0900001F40");
        EXPECT_EQ(Caption(d), "初期設定");
        EXPECT_EQ(d.form.data[0], "0000000");
        EXPECT_EQ(d.form.data[3], "00000000");
    }
    {
        SCOPED_TRACE("rates of 0 in the initial setting are not loaded; bad fields are skipped");
        // Option 0x08 alone sets options[0] to 1. The zero rate and the ZZZZZZ count leave their
        // boxes as they were, while 0640 still loads as 5000.
        const CommandDialog d = Loaded(0, "09000800000640ZZZZZZ");
        EXPECT_EQ(d.form.options[0], 1);
        EXPECT_EQ(d.form.data[0], "0000000");
        EXPECT_EQ(d.form.data[1], "5000");
        EXPECT_EQ(d.form.data[3], "00000000");
    }
    {
        SCOPED_TRACE("speed change with and without override");
        // Option 0x04 appends the override position after the rate: 0FA0 reads as 2000 and
        // FFFFFF9C as -100.
        const CommandDialog d = Loaded(1, "0887040FA0FFFFFF9C");
        EXPECT_EQ(d.form.data[0], "2000");
        EXPECT_TRUE(d.form.overrideChecked);
        EXPECT_EQ(d.form.overrideText, "-100");
        // Option 0x40 carries the direction bit here, and FE11 reads back as 123 through the rate
        // register.
        const CommandDialog plain = Loaded(1, "048840FE11");
        EXPECT_EQ(plain.form.data[0], "123");
        EXPECT_FALSE(plain.form.overrideChecked);
        EXPECT_EQ(MakeCommand(plain.form).command, "048800FE11");  // direction bit stays clear
    }
    {
        SCOPED_TRACE("runs and origin commands");
        // 0x85 with option 0x40 loads direction 1, but its rate 0000 is not loaded, like the other
        // zero rates.
        const CommandDialog d = Loaded(1, "0485400000");
        EXPECT_EQ(d.form.direction, 1);
        EXPECT_EQ(d.form.data[0], "0000000");
        const CommandDialog origin = Loaded(1, "041101ZZZZ");
        EXPECT_EQ(origin.form.options[0], 0);  // the option is not loaded
        // The unreadable rate ZZZZ leaves the box at its zeros.
        EXPECT_EQ(origin.form.data[0], "0000000");
        EXPECT_EQ(Loaded(1, "048640").form.direction, 0);  // too short: ends after selecting
    }
    {
        SCOPED_TRACE("position set");
        EXPECT_EQ(Loaded(0, "064300FFFFFF9C").form.data[0], "-100");
        // For a full-length position field, the hex digits before the first unreadable one are
        // loaded (0000 gives 0). When none is readable, or the text stops early, the box keeps its
        // eleven zeros.
        EXPECT_EQ(Loaded(0, "0643000000ZZZZ").form.data[0], "0");
        EXPECT_EQ(Loaded(0, "064300ZZZZ0001").form.data[0], "00000000000");
        EXPECT_EQ(Loaded(0, "0643000000").form.data[0], "00000000000");
    }
    {
        SCOPED_TRACE("unreadable code");
        // An unreadable code, or a code of a single digit, selects nothing, and the list stays on
        // the separator.
        const CommandDialog d = Loaded(1, "01ZZ");
        EXPECT_EQ(d.listIndex, 0);
        EXPECT_EQ(Loaded(1, "014").listIndex, 0);
    }
}

TEST(SetParameter, TravelReadsBackSignedOrUnsigned) {
    const struct {
        bool relative;
        const char* pulses;
        const char* amount;
    } cases[] = {
        {false, "-1", "-1.000"},
        {true, "4294967295", "4294967295.000"},
    };
    for (const auto& c : cases) {
        // With relative set, FFFFFFFF reads as unsigned; otherwise it reads as signed. With one
        // pulse per mm the amount shows the same number with three decimals, and the text rebuilds
        // unchanged either way.
        const CommandDialog d = Loaded(0, "0882000000FFFFFFFF", c.relative);
        EXPECT_EQ(Caption(d), "加減速動作");
        EXPECT_EQ(d.form.direction, 0);
        EXPECT_EQ(d.form.data[0], "0000000");
        EXPECT_EQ(d.form.data[1], c.pulses);
        EXPECT_EQ(d.form.data[2], c.amount);
        EXPECT_EQ(MakeCommand(d.form).command, "0882000000FFFFFFFF");
    }
    // Move unit 100 gives 100 pulses to a unit, so 0x2710 = 10000 pulses shows as 100.000. Option
    // 0x40 gives direction 1.
    const CommandDialog ccw = Loaded(1, "088340FE1100002710", false, 100);
    EXPECT_EQ(ccw.form.direction, 1);
    EXPECT_EQ(ccw.form.data[0], "123");
    EXPECT_EQ(ccw.form.data[1], "10000");
    EXPECT_EQ(ccw.form.data[2], "100.000");

    // The rate still loads when the travel has unreadable digits, but the travel pulses keep their
    // initial text.
    const CommandDialog partial = Loaded(0, "0882401F40FFFFZZZZ");
    EXPECT_EQ(partial.form.data[0], "1000");
    EXPECT_EQ(partial.form.data[1], "00000000000");
}

TEST(LinkedTravelBoxes, ConvertWithThePulsesPerUnit) {
    const struct {
        int16_t moveUnit;
        const char* pulses;
        const char* amount;
    } toAmount[] = {
        {100, "10000", "100.000"}, {100, "-1", "-0.010"}, {100, "", "0.000"},
        {100, "-", "0.000"},       {0, "7", "7.000"},     {16, "1", "0.063"},
        {4096 + 3, "1", "0.333"},  {3000, "-1", "0.000"}, {1, "00000000000", "0.000"},
    };
    // Pulses are divided by the pulses per unit and shown with three decimals: 1/16 = 0.0625 shows
    // as 0.063, and 4096+3 gives 3 per unit, so 1 pulse shows as 0.333. Empty text or a lone sign
    // reads as 0, and -1/3000 rounds to zero and prints without its sign.
    for (const auto& c : toAmount) {
        EXPECT_EQ(TravelAmountText(c.pulses, c.moveUnit), c.amount)
            << c.pulses << " / " << c.moveUnit;
    }
    const struct {
        int16_t moveUnit;
        const char* amount;
        const char* pulses;
    } toPulses[] = {
        {100, "2.5", "250"},
        {100, "-1", "-100"},
        {0, "12", "12"},
        {100, "", "0"},
        {100, ".", "0"},
        {100, "99999999999", "4294967295"},
        {100, "-99999999999", "-2147483648"},
        {3, "0.5", "2"},
    };
    // Amounts are multiplied by the pulses per unit and rounded to whole pulses (0.5 × 3 = 1.5
    // gives 2). Results clamp to the range -2147483648 to 4294967295, and text that is no number
    // gives 0.
    for (const auto& c : toPulses) {
        EXPECT_EQ(TravelPulsesText(c.amount, c.moveUnit), c.pulses)
            << c.amount << " * " << c.moveUnit;
    }

    CommandDialog d = Opened(0, 100);
    SelectCommand(d, 0x82, 100);
    d.form.data[1] = "10000";
    // After the pulses box (1) changes, LinkTravelBoxes rewrites the amount box and returns it as
    // the box changed. After the amount box (2), it rewrites the pulses. Any other box links
    // nothing.
    EXPECT_EQ(LinkTravelBoxes(d, 1, 100), CommandBox::Data2);
    EXPECT_EQ(d.form.data[2], "100.000");
    d.form.data[2] = "2.5";
    EXPECT_EQ(LinkTravelBoxes(d, 2, 100), CommandBox::Data1);
    EXPECT_EQ(d.form.data[1], "250");
    EXPECT_EQ(LinkTravelBoxes(d, 0, 100), CommandBox::None);

    SelectCommand(d, 0x00, 100);  // other kinds are not linked
    d.form.data[1] = "5000";
    EXPECT_EQ(LinkTravelBoxes(d, 1, 100), CommandBox::None);
    // data[2] of 0x00 keeps its initial seven zeros because no link ran.
    EXPECT_EQ(d.form.data[2], "0000000");
}

TEST(BuilderKeys, DashAndPointOnlyWhereAdmitted) {
    CommandDialog d = Opened(1);
    // A BuilderKey holds the character to keep (0 drops the key) and whether the key acts as
    // Enter.
    const BuilderKey keep{'-', false};
    const BuilderKey drop{0, false};
    const BuilderKey enter{0, true};
    const auto B = [](int i) { return static_cast<CommandBox>(i); };

    SelectCommand(d, 0x82, kMm);
    EXPECT_EQ(FilterBuilderKey(d, B(0), '-'), drop);  // rate box
    // The travel pulses box takes a sign but no point, while the amount box takes both.
    EXPECT_EQ(FilterBuilderKey(d, B(1), '-'), keep);
    EXPECT_EQ(FilterBuilderKey(d, B(2), '-'), keep);
    EXPECT_EQ(FilterBuilderKey(d, B(1), '.'), drop);
    EXPECT_EQ(FilterBuilderKey(d, B(2), '.'), (BuilderKey{'.', false}));
    EXPECT_EQ(FilterBuilderKey(d, B(0), 'A'), drop);
    EXPECT_EQ(FilterBuilderKey(d, B(3), 'a'), (BuilderKey{'a', false}));  // unused box: hex keys
    EXPECT_EQ(FilterBuilderKey(d, B(3), '-'), drop);
    // Carriage return (13) becomes the enter flag with no character, in rate and override boxes
    // alike.
    EXPECT_EQ(FilterBuilderKey(d, B(0), 13), enter);
    EXPECT_EQ(FilterBuilderKey(d, CommandBox::Override, 13), enter);
    EXPECT_EQ(FilterBuilderKey(d, CommandBox::Override, '-'), keep);
    EXPECT_EQ(FilterBuilderKey(d, CommandBox::Override, 'A'), drop);
    EXPECT_EQ(FilterBuilderKey(d, B(0), '5'), (BuilderKey{'5', false}));
    // Backspace (8) passes like a digit.
    EXPECT_EQ(FilterBuilderKey(d, B(0), 8), (BuilderKey{8, false}));

    SelectCommand(d, 0x43, kMm);
    // In position set (0x43), box 0 takes a sign, unlike a rate box.
    EXPECT_EQ(FilterBuilderKey(d, B(0), '-'), keep);
    EXPECT_EQ(FilterBuilderKey(d, B(0), '.'), drop);
    SelectCommand(d, 0x00, kMm);
    EXPECT_EQ(FilterBuilderKey(d, B(2), '-'), drop);  // stop rate: digits only
    EXPECT_EQ(FilterBuilderKey(d, B(2), 'F'), drop);
}

TEST(BuilderHelpers, PlacementAndConsoleText) {
    // The first coordinate, 500, is 100 + 400.
    EXPECT_EQ(PlaceBesideEditor(100, 50, 400, 300, 200), (DialogPlace{500, 150}));
    // The header is the command's byte count: six hex characters make 3 bytes, written 03. An
    // empty command gets no header.
    EXPECT_EQ(ConsoleTextForCommand("028000"), "03028000");
    EXPECT_EQ(ConsoleTextForCommand(""), "");
    EXPECT_EQ(CommandInConsoleText("03028000"), "028000");
    // CommandInConsoleText drops exactly the first two characters and returns what is left, even a
    // single character.
    EXPECT_EQ(CommandInConsoleText("03"), "");
    EXPECT_EQ(CommandInConsoleText("030"), "0");
    // 4296 is 0x1000 + 200, and only the part below 0x1000 gives the pulses per unit. 0x1000
    // leaves 0 there, which reads as 1.
    EXPECT_EQ(PulsesPerUnit(4296), 200);
    EXPECT_EQ(PulsesPerUnit(0x1000), 1);
}

}  // namespace
}  // namespace lintor
