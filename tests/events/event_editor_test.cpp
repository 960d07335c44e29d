/*
 * Tests the event editor's form logic without any widgets. SelectKind lays the form out for one
 * kind, and ReadEvent fills an EventForm from the AppState table slot at gintEventNo. FormToRecord
 * turns the form into an EventRecord with help from the DeviceConfig, and WriteEvent stores that
 * record and sets gblnIsDataChanged. StepEvent stores first and then loads the neighbouring event,
 * and SameEntries decides whether the form differs from what was loaded. The cases trace the
 * wait-time conversion, the JOG and return commands, kinds no option shows, graph events,
 * wrap-around and blanked forms.
 */
#include "events/event_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "events/grid_model.h"
#include "support/fake_operator.h"

namespace lintor {
namespace {

// First command that FormToRecord gives JOG and return events when the DeviceConfig is left at its
// defaults; it also serves as an ordinary valid first command.
constexpr const char* kInit = "0900001F4006400007D0";

// An application state paired with a form loaded from one of its events, the way the editor window
// opens on an event.
struct Editor {
    AppState state;
    EventForm form;

    // gintEventNo must be set before ReadEvent, because ReadEvent loads the slot at that number.
    explicit Editor(int eventNo = 5) {
        state.gintEventNo = eventNo;
        ReadEvent(form, state);
    }
    // Reference into the slot that WriteEvent fills, so checks see the stored record without
    // copying it.
    const EventRecord& stored() const { return state.gtypEvents[state.gintEventNo]; }
};

// One row per kind gives what SelectKind must show and which check boxes and command option it
// resets.
TEST(EventEditor, KindLayoutTable) {
    struct Case {
        int kind;
        bool boxes, parameter, commands, jog;
        int maxLength;
        const char* label;
        const char* text;
        ToolWindow tool;
    } cases[] = {
        {0, true, true, true, false, 6, "待機時間[0-327675](ms)", "0", ToolWindow::Builder},
        {1, true, true, true, false, 6, "待機時間[0-327675](ms)", "0", ToolWindow::Builder},
        {2, true, false, true, false, 2, "", "E0", ToolWindow::Builder},
        {3, true, false, true, false, 2, "", "E0", ToolWindow::Builder},
        {4, false, true, false, false, 2, "動作モード", "0", ToolWindow::ReturnDialog},
        {5, false, false, false, true, 0, "", "", ToolWindow::None},
        {6, true, false, true, false, 0, "", "", ToolWindow::Builder},
    };
    for (const auto& c : cases) {
        EventForm f;
        // Start from values that no preset produces, so the checks below can tell a preset value
        // from a kept one.
        f.chkPosition = false;
        f.chkOverride = f.chkInitialize = f.chkClear = true;
        f.optCommand = 2;
        SelectKind(f, c.kind);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.checkBoxesShown, c.boxes) << c.kind;
        EXPECT_EQ(f.parameterShown, c.parameter) << c.kind;
        EXPECT_EQ(f.commandRowsShown, c.commands) << c.kind;
        EXPECT_EQ(f.jogFrameShown, c.jog) << c.kind;
        EXPECT_EQ(f.parameterMaxLength, c.maxLength) << c.kind;
        EXPECT_EQ(f.lblParameter, c.label) << c.kind;
        EXPECT_EQ(f.txtParameter, c.text) << c.kind;
        EXPECT_EQ(f.tool, c.tool) << c.kind;
        // Kinds 4 and 5 preset the check boxes; the others keep them.
        bool presets = c.kind == 4 || c.kind == 5;
        EXPECT_EQ(f.chkPosition, presets) << c.kind;
        EXPECT_EQ(f.chkOverride, !presets || c.kind == 4) << c.kind;
        EXPECT_EQ(f.chkInitialize, !presets) << c.kind;
        EXPECT_EQ(f.chkClear, !presets) << c.kind;
        // Only kind 4 moves the selected command box back to 0.
        EXPECT_EQ(f.optCommand, c.kind == 4 ? 0 : 2) << c.kind;
        // Decimal parameters belong to kinds 0, 1 and 4; every other kind takes hexadecimal text,
        // as the UI key filter test also shows.
        EXPECT_EQ(ParameterTakesDecimal(c.kind), c.kind == 0 || c.kind == 1 || c.kind == 4);
    }
}

TEST(EventEditor, WaitTimeTurnsIssueIntoWait) {
    Editor ed;  // a new, all-zero event: position box ticked
    // Caption and label both show the event number with two digits.
    EXPECT_EQ(ed.form.caption, "イベント詳細05");
    EXPECT_EQ(ed.form.lblEventNo, "[ イベント 05 ]");
    EXPECT_TRUE(ed.form.chkPosition);
    EXPECT_TRUE(ed.form.chkInitialize);
    ed.form.txtParameter = "100";
    ed.form.txtCommand[0] = kInit;
    // WriteEvent returns true for an event number inside the table range.
    ASSERT_TRUE(WriteEvent(ed.form, ed.state));
    EXPECT_TRUE(ed.state.gblnIsDataChanged);
    EXPECT_EQ(ed.stored().Category, static_cast<uint8_t>(EventCategory::Wait));
    // 100 ms is stored as 20 units, which is 5 ms per unit.
    EXPECT_EQ(ed.stored().Parameter, 20);
    // A Wait record stores Flags 0 even though the position and initialize boxes were ticked.
    EXPECT_EQ(ed.stored().Flags, 0);

    GridModel grid(ed.state.gtypEvents, ed.state.gtypConfig);
    grid.ReadAllEvents(1);
    // Column 1 of the list grid shows the category text for the stored Wait event.
    EXPECT_EQ(grid.cellText(5, 1), "待機　(相対)");

    EventForm again;
    ReadEvent(again, ed.state);
    EXPECT_EQ(again.kind, 0);
    // A Wait record loads back as kind 0, with the units turned back into milliseconds: 20 × 5
    // gives "100".
    EXPECT_EQ(again.txtParameter, "100");

    // Traced rule: the text is divided by 5 and rounded to the nearest unit, so 8 gives 1.6 and
    // then 2, while 7 gives 1.4 and then 1. Any nonzero time below one unit still gives 1. Results
    // above 65535 are taken modulo 65536, so 999999 gives 199999.8, then 200000, then 3392. A wrap
    // onto 0 becomes 1. Empty text or 0 keeps an issue event with category 0 and parameter 0.
    struct Case {
        const char* text;
        uint8_t category;
        int32_t parameter;
    } cases[] = {
        {"1", 1, 1},          {"2", 1, 1},
        {"3", 1, 1},          {"7", 1, 1},
        {"8", 1, 2},          {"0", 0, 0},
        {"", 0, 0},           {"327675", 1, 65535},
        {"327677", 1, 65535}, {"327678", 1, 1} /* 65536 units wrap to 0 */,
        {"327685", 1, 1},     {"999999", 1, 3392} /* 200000 units modulo 65536 */,
    };
    for (const auto& c : cases) {
        // Copy the loaded form so that only the parameter text differs between cases.
        EventForm f = ed.form;
        f.txtParameter = c.text;
        EventRecord r = FormToRecord(f, ed.state.gtypConfig);
        EXPECT_EQ(r.Category, c.category) << c.text;
        EXPECT_EQ(r.Parameter, c.parameter) << c.text;
    }
}

TEST(EventEditor, JogAndReturnCarryTheInitialSettingCommand) {
    Editor ed;
    // Kind 5 hides the command rows, so FormToRecord builds the commands itself.
    SelectKind(ed.form, 5);
    ed.form.optWorking = 1;
    ed.form.optDirection = 1;
    ed.form.txtCommand = {"AA", "BB", "CC", "DD"};  // hidden rows are replaced
    EventRecord jog = FormToRecord(ed.form, ed.state.gtypConfig);
    // Slot 0 comes from the config, slot 1 from JogCommand(optWorking, optDirection), and the last
    // two slots are cleared.
    EXPECT_EQ(jog.Commands, (std::array<std::string, 4>{kInit, "0485400000", "", ""}));
    EXPECT_EQ(jog.Flags, 8);
    EXPECT_EQ(jog.Category, 5);
    // Whatever the check boxes show, a JOG record gets Flags 8 and parameter 0.
    EXPECT_EQ(jog.Parameter, 0);

    DeviceConfig configured;
    configured.DefaultInit = "0900000FA003E8000100";
    // A DeviceConfig with a DefaultInit set supplies that text as the first command instead of
    // kInit.
    EXPECT_EQ(FormToRecord(ed.form, configured).Commands[0], "0900000FA003E8000100");

    // The first argument is the speed option and the second is the direction; each of the four
    // pairs gives a different command.
    EXPECT_EQ(JogCommand(0, 0), "0486000000");
    EXPECT_EQ(JogCommand(0, 1), "0486400000");
    EXPECT_EQ(JogCommand(1, 0), "0485000000");
    EXPECT_EQ(JogCommand(1, 1), "0485400000");

    // Loading a JOG event picks speed and direction from its second command.
    ed.state.gtypEvents[5] = jog;
    EventForm loaded;
    // ReadEvent recovers both options from the second command.
    ReadEvent(loaded, ed.state);
    EXPECT_EQ(loaded.kind, 5);
    EXPECT_EQ(loaded.optWorking, 1);
    EXPECT_EQ(loaded.optDirection, 1);
    ed.state.gtypEvents[5].Commands[1] = "0486";  // too short for a direction
    ReadEvent(loaded, ed.state);
    // A second command too short to read falls back to option 0 for both speed and direction.
    EXPECT_EQ(loaded.optWorking, 0);
    EXPECT_EQ(loaded.optDirection, 0);

    // Picking 復帰 gives Flags 9 and the return type from the parameter box.
    SelectKind(ed.form, 4);
    // The return type is read from the parameter box; "05" gives 5.
    ed.form.txtParameter = "05";
    EventRecord ret = FormToRecord(ed.form, ed.state.gtypConfig);
    EXPECT_EQ(ret.Flags, 9);
    EXPECT_EQ(ret.Parameter, 5);
    // Only the initial-setting command is kept for a return event.
    EXPECT_EQ(ret.Commands, (std::array<std::string, 4>{kInit, "", "", ""}));
    ed.form.txtParameter = "";
    // An empty parameter box gives parameter 0.
    EXPECT_EQ(FormToRecord(ed.form, ed.state.gtypConfig).Parameter, 0);

    // An existing return event keeps its bits when loaded and stored again.
    EventRecord old = ret;
    // 0x0F differs from the 9 that picking the kind gives, so the checks show that loading does
    // not reset the bits.
    old.Flags = 0x0F;
    old.Parameter = 12;
    ed.state.gtypEvents[5] = old;
    ReadEvent(ed.form, ed.state);
    // The parameter is shown in decimal without a leading zero.
    EXPECT_EQ(ed.form.txtParameter, "12");
    EXPECT_FALSE(ed.form.chkPosition);
    EXPECT_TRUE(ed.form.chkClear);
    EventRecord back = FormToRecord(ed.form, ed.state.gtypConfig);
    // Storing again reproduces 0x0F and 12 from the loaded check boxes and parameter text.
    EXPECT_EQ(back.Flags, 0x0F);
    EXPECT_EQ(back.Parameter, 12);
}

TEST(EventEditor, HiddenKindsAndGraphEventsOnStore) {
    Editor ed;
    EventRecord watch;
    watch.Category = 2;
    watch.Flags = 0x05;
    watch.Parameter = 0x1E7;  // only the low byte is shown and kept
    watch.NextEvent = 12;
    watch.Commands[0] = "0882001F4000002710";
    watch.Comment = "監視";
    ed.state.gtypEvents[5] = watch;
    ReadEvent(ed.form, ed.state);
    // The low byte is shown as two hexadecimal digits, and the next event as a decimal number.
    EXPECT_EQ(ed.form.txtParameter, "E7");
    EXPECT_EQ(ed.form.txtNextEvent, "12");
    WriteEvent(ed.form, ed.state);
    EXPECT_EQ(ed.stored().Category, 2);
    // Only 0xE7 survives the round trip; the high byte of 0x1E7 is lost.
    EXPECT_EQ(ed.stored().Parameter, 0xE7);
    EXPECT_EQ(ed.stored().Flags, 0x05);
    EXPECT_EQ(ed.stored().NextEvent, 12);
    EXPECT_EQ(ed.stored().Comment, "監視");

    ed.state.gtypEvents[5].Category = 3;  // an interrupt always stores Flags 0
    ReadEvent(ed.form, ed.state);
    WriteEvent(ed.form, ed.state);
    EXPECT_EQ(ed.stored().Category, 3);
    EXPECT_EQ(ed.stored().Flags, 0);

    EventRecord graph;
    graph.Commands[0] = "0882001F4000002710";
    // IntParams[25] set to 1 is what makes this a graph event in these tests.
    graph.Graph.IntParams[25] = 1;
    graph.Graph.RealParams = {2.0, 3.0, 4.0, 5.0};
    ed.state.gtypEvents[5] = graph;
    ReadEvent(ed.form, ed.state);
    WriteEvent(ed.form, ed.state);
    // Storing through the editor resets the graph parameters to the editor defaults and leaves a
    // plain issue event with category 0.
    EXPECT_FALSE(ed.stored().isGraphEvent());
    EXPECT_EQ(ed.stored().Graph, GraphParams::EditorDefaults());
    EXPECT_EQ(ed.stored().Category, 0);
}

TEST(EventEditor, BackAndNextStoreWhatWasEditedAndWrapAround) {
    Editor ed(1);
    // Snapshot of the form as loaded; StepEvent compares against it to decide whether to store.
    EventForm loaded = ed.form;
    ed.form.txtComment = "first";
    // StepEvent returns 1 when it stored, and stepping back from event 1 wraps to 62.
    EXPECT_EQ(StepEvent(ed.form, ed.state, -1, loaded), 1);
    EXPECT_EQ(ed.state.gintEventNo, 62);
    EXPECT_EQ(ed.state.gtypEvents[1].Comment, "first");
    EXPECT_TRUE(ed.state.gblnIsDataChanged);
    EXPECT_EQ(ed.form.caption, "イベント詳細62");
    // The form now holds event 62, whose comment is empty.
    EXPECT_EQ(ed.form.txtComment, "");

    // Nothing edited: nothing stored, the table not marked changed.
    ed.state.gblnIsDataChanged = false;
    ed.state.gtypEvents[62].Graph.IntParams[25] = 1;
    const EventRecord graph = ed.state.gtypEvents[62];
    loaded = ed.form;
    // With no entry changed, StepEvent returns 0: graph event 62 is not rewritten and the changed
    // flag stays false.
    EXPECT_EQ(StepEvent(ed.form, ed.state, +1, loaded), 0);
    EXPECT_EQ(ed.state.gintEventNo, 1);
    EXPECT_FALSE(ed.state.gblnIsDataChanged);
    EXPECT_EQ(ed.state.gtypEvents[62], graph);
    // Stepping forward from 62 wraps to 1, which shows the comment stored earlier.
    EXPECT_EQ(ed.form.txtComment, "first");

    // Inside the range the step is a plain plus or minus one.
    EXPECT_EQ(NextEventNo(30), 31);
    EXPECT_EQ(PreviousEventNo(30), 29);
}

TEST(EventEditor, EveryEntryOfTheRecordCountsAsAnEdit) {
    const EventForm loaded;
    // Each lambda changes exactly one field that the stored record depends on.
    const std::vector<std::function<void(EventForm&)>> edits = {
        [](EventForm& f) { f.kind = 6; },
        [](EventForm& f) { f.chkPosition = !f.chkPosition; },
        [](EventForm& f) { f.chkOverride = !f.chkOverride; },
        [](EventForm& f) { f.chkInitialize = !f.chkInitialize; },
        [](EventForm& f) { f.chkClear = !f.chkClear; },
        [](EventForm& f) { f.txtParameter = "5"; },
        [](EventForm& f) { f.txtCommand[3] = "028000"; },
        [](EventForm& f) { f.optWorking = 1; },
        [](EventForm& f) { f.optDirection = 1; },
        [](EventForm& f) { f.txtNextEvent = "7"; },
        [](EventForm& f) { f.txtComment = "c"; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        EventForm f = loaded;
        edits[i](f);
        // Any single change must make SameEntries report a difference.
        EXPECT_FALSE(SameEntries(f, loaded)) << i;
    }
    // Choosing another command box is no edit of the event.
    EventForm f = loaded;
    f.optCommand = 2;
    EXPECT_TRUE(SameEntries(f, loaded));
}

TEST(EventEditor, UnknownKindsAndBadEventNumbersBlankTheForm) {
    Editor ed;
    ed.form.txtComment = "kept";
    ed.form.chkClear = true;
    // Category 7 matches no kind the form knows.
    ed.state.gtypEvents[9].Category = 7;
    ed.state.gtypEvents[9].Commands[0] = kInit;
    // This overload takes the table and a number directly, instead of reading gintEventNo.
    ReadEvent(ed.form, ed.state.gtypEvents, 9);
    // Without a number the caption marks a blanked form, while the label still names the event.
    EXPECT_EQ(ed.form.caption, "イベント詳細");
    EXPECT_EQ(ed.form.lblEventNo, "[ イベント 09 ]");
    EXPECT_EQ(ed.form.kind, -1);
    // Blanking sets no kind (-1), parameter "0000", next event "00" and empty command boxes.
    EXPECT_EQ(ed.form.txtParameter, "0000");
    EXPECT_EQ(ed.form.txtNextEvent, "00");
    EXPECT_EQ(ed.form.txtCommand[0], "");
    EXPECT_EQ(ed.form.txtComment, "kept");
    // Blanking leaves the comment and the check boxes as they were.
    EXPECT_TRUE(ed.form.chkClear);

    SelectKind(ed.form, 6);
    SetNoData(ed.form);
    EXPECT_EQ(ed.form.kind, 6);  // only kinds 0 to 4 are unselected

    ed.state.gintEventNo = 0;
    ReadEvent(ed.form, ed.state);
    EXPECT_EQ(ed.form.caption, "イベント詳細");
    // Event 0 lies outside the table range: the form is blanked, WriteEvent refuses, and nothing
    // is marked changed.
    EXPECT_FALSE(WriteEvent(ed.form, ed.state));
    EXPECT_FALSE(ed.state.gblnIsDataChanged);
}

}  // namespace
}  // namespace lintor
