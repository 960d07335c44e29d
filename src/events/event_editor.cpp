/*
 * Converts between an event record in the table and the editor's form state. KindLayoutFor and
 * SelectKind give the form the controls a kind shows. ReadEvent decodes a record's category, flag
 * bits, parameter and commands into form text, and FormToRecord encodes the form back. WriteEvent
 * and StepEvent store that record at gintEventNo. The wait time crosses between the two in 5 ms
 * units, and the form shows Issue and Wait as one kind, which FormToRecord splits again by whether
 * the parameter is zero.
 */
#include "events/event_editor.h"

#include <cstdio>

#include "base/number_format.h"
#include "base/text_util.h"
#include "commands/catalogue.h"
#include "commands/controller_command.h"

namespace lintor {
namespace {

// clang-format off
//                          boxes  label                       shown  max default commands jog    tool                     presets pos    ovr    clr    init
constexpr EditorKindLayout kLayouts[7] = {
    /* 0 Issue      */ {true,  "待機時間[0-327675](ms)", true,  6, "0",  true,  false, ToolWindow::Builder,      false, false, false, false, false},
    /* 1 Wait       */ {true,  "待機時間[0-327675](ms)", true,  6, "0",  true,  false, ToolWindow::Builder,      false, false, false, false, false},
    /* 2 Watch      */ {true,  "",                       false, 2, "E0", true,  false, ToolWindow::Builder,      false, false, false, false, false},
    /* 3 Interrupt  */ {true,  "",                       false, 2, "E0", true,  false, ToolWindow::Builder,      false, false, false, false, false},
    /* 4 Return     */ {false, "動作モード",             true,  2, "0",  false, false, ToolWindow::ReturnDialog, true,  true,  true,  false, false},
    /* 5 Jog        */ {false, "",                       false, 0, "",   false, true,  ToolWindow::None,         true,  true,  false, false, false},
    /* 6 Sequential */ {true,  "",                       false, 0, "",   true,  false, ToolWindow::Builder,      false, false, false, false, false},
};
// clang-format on

// Leading decimal digits of a text box (blanks skipped); "" or no digits give 0.
uint64_t decimalValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    uint64_t v = 0;
    // Digits after the value reaches 10^12 are still consumed but no longer added, so a long run
    // of digits cannot overflow the 64-bit value; "  1234x" gives 1234.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < 1000000000000ULL) v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    return v;
}

// Leading hexadecimal digits of a text box, low 32 bits; "" gives 0.
uint32_t hexValueOf(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return text::leadingHexValue(std::string_view(text).substr(i));
}

}  // namespace

const EditorKindLayout& KindLayoutFor(int kind) {
    // Any other index, including -1 for no selection, gets row 0's layout.
    return kLayouts[kind >= 0 && kind <= 6 ? kind : 0];
}

std::string JogCommand(int working, int direction) {
    ControllerCommand c;  // rate register 0
    // Any working value other than 1 gives 0x86, so only 1 selects 0x85; ReadEvent maps 0x85 back
    // to optWorking 1.
    c.code = working == 1 ? 0x85 : 0x86;
    c.option = direction == 1 ? CommandOption::DirectionCcw : 0;
    return c.Format();
}

bool ParameterTakesDecimal(int kind) {
    // Only kinds 0, 1 and 4 take decimal; every other kind, -1 included, takes hexadecimal.
    return kind == 0 || kind == 1 || kind == 4;
}

int PreviousEventNo(int n) {
    // Event 1 and any number outside 1..MaxEventNo go to MaxEventNo; 5 gives 4.
    return n <= 1 || n > MaxEventNo ? MaxEventNo : n - 1;
}

int NextEventNo(int n) {
    // MaxEventNo and any number outside the range, 0 included, go to 1; 5 gives 6.
    return n >= MaxEventNo || n < 1 ? 1 : n + 1;
}

void SelectKind(EventForm& f, int kind) {
    const EditorKindLayout& l = KindLayoutFor(kind);
    // The layout lookup and the stored kind clamp the same way, so they always describe the same
    // kind.
    f.kind = kind >= 0 && kind <= 6 ? kind : 0;
    f.checkBoxesShown = l.checkBoxesShown;
    f.lblParameter = l.parameterLabel;
    f.parameterShown = l.parameterShown;
    f.parameterMaxLength = l.parameterMaxLength;
    // The parameter text is reset to the kind's default on every call, so a load has to set
    // txtParameter after SelectKind, as ReadEvent does.
    f.txtParameter = l.parameterDefault;
    f.commandRowsShown = l.commandRowsShown;
    f.jogFrameShown = l.jogFrameShown;
    f.tool = l.tool;
    // Only the Return and JOG rows preset the check boxes; the other kinds keep whatever the form
    // had.
    if (l.presetsCheckBoxes) {
        f.chkPosition = l.presetPosition;
        f.chkOverride = l.presetOverride;
        f.chkClear = l.presetClear;
        f.chkInitialize = l.presetInitialize;
    }
    // An origin return event starts with the first command box selected.
    if (f.kind == static_cast<int>(EventCategory::OriginReturn)) f.optCommand = 0;
}

void SetNoData(EventForm& f) {
    f.caption = "イベント詳細";
    // Kinds 5 and 6 keep their selection; 0 to 4 become -1, which display shows as no kind button
    // checked.
    if (f.kind >= 0 && f.kind <= 4) f.kind = -1;
    f.txtNextEvent = "00";
    f.txtParameter = "0000";
    for (auto& c : f.txtCommand) c.clear();
}

void ReadEvent(EventForm& f, const EventTable& events, int n) {
    if (n < 1 || n > MaxEventNo) {
        SetNoData(f);
        return;
    }
    // Caption and label are set before the category is checked, so an event with an unknown
    // category still shows its number.
    f.caption = "イベント詳細" + text::twoDigitDecimal(n);
    f.lblEventNo = "[ イベント " + text::twoDigitDecimal(n) + " ]";
    // The table is indexed by the event number itself, 1..MaxEventNo.
    const EventRecord& e = events[n];
    if (e.Category > 6) {
        SetNoData(f);
        return;
    }
    SelectKind(f, e.Category);
    // A wait event shows as Issue with a nonzero time; FormToRecord turns it back into Wait.
    if (f.kind == static_cast<int>(EventCategory::Wait))
        f.kind = static_cast<int>(EventCategory::Issue);

    f.chkOverride = (e.Flags & EventFlags::OverrideRelative) != 0;
    // chkPosition and chkInitialize are ticked when their bits are clear, the inverse of the other
    // two; FormToRecord inverts them the same way.
    f.chkPosition = (e.Flags & EventFlags::PositionAbsolute) == 0;
    f.chkClear = (e.Flags & EventFlags::ClearPosition) != 0;
    f.chkInitialize = (e.Flags & EventFlags::NoForcedInit) == 0;

    f.txtNextEvent = std::to_string(e.NextEvent);

    switch (static_cast<EventCategory>(e.Category)) {
        case EventCategory::Issue:
        case EventCategory::Wait:
            // Parameter counts 5 ms units, so 200 shows as "1000"; the 64-bit product cannot
            // overflow for any 32-bit Parameter.
            f.txtParameter = std::to_string(static_cast<int64_t>(e.Parameter) * 5);
            break;
        case EventCategory::OriginReturn:
            f.txtParameter = text::twoDigitDecimal(e.Parameter);
            break;
        default: {
            char buf[12];
            // Two zeros are prepended and the last two characters kept: 0x5 shows "05", 0xE0 "E0",
            // 0x1A3 only "A3". buf holds "00", eight hex digits and the terminator.
            std::snprintf(buf, sizeof buf, "00%X", static_cast<uint32_t>(e.Parameter));
            std::string s = buf;
            f.txtParameter = s.substr(s.size() - 2);
        }
    }

    f.txtCommand = e.Commands;

    f.optWorking = 0;
    f.optDirection = 0;
    if (e.Category == static_cast<uint8_t>(EventCategory::Jog)) {
        // The JOG motion command is read from the second command box, where FormToRecord puts it;
        // a missing direction reads as CW.
        const CommandText jog(e.Commands[1]);
        if (jog.code() == 0x85) f.optWorking = 1;
        if (jog.ccw().value_or(false)) f.optDirection = 1;
    }

    f.txtComment = e.Comment;
}

void ReadEvent(EventForm& f, const AppState& state) {
    ReadEvent(f, state.gtypEvents, state.gintEventNo);
}

EventRecord FormToRecord(const EventForm& f, const DeviceConfig& config) {
    EventRecord r;
    int kind = f.kind >= 0 && f.kind <= 6 ? f.kind : 0;
    // Issue with a nonzero time is stored as Wait; "0" stays Issue with parameter 0.
    if (kind == static_cast<int>(EventCategory::Issue) && decimalValue(f.txtParameter) != 0)
        kind = static_cast<int>(EventCategory::Wait);
    r.Category = static_cast<uint8_t>(kind);
    auto category = static_cast<EventCategory>(kind);

    // Interrupt events store no flag bits, whatever the check boxes say.
    if (category != EventCategory::Interrupt) {
        if (f.chkOverride) r.Flags |= EventFlags::OverrideRelative;
        if (!f.chkPosition) r.Flags |= EventFlags::PositionAbsolute;
        if (f.chkClear) r.Flags |= EventFlags::ClearPosition;
        if (!f.chkInitialize) r.Flags |= EventFlags::NoForcedInit;
    }

    r.NextEvent = static_cast<uint8_t>(decimalValue(f.txtNextEvent));

    switch (category) {
        case EventCategory::Wait: {
            // Milliseconds round to the nearest 5 ms unit, kept to 16 bits: "1000" gives 1002/5 =
            // 200, "7" gives 1, "327675" gives 65535. A result of 0 ("1" or "2") is stored as 1,
            // since a zero wait would read back as Issue.
            uint64_t units = ((decimalValue(f.txtParameter) + 2) / 5) & 0xFFFF;
            r.Parameter = units == 0 ? 1 : static_cast<int32_t>(units);
            break;
        }
        case EventCategory::Issue:
            r.Parameter = 0;
            break;
        case EventCategory::OriginReturn:
            r.Parameter = static_cast<int32_t>(static_cast<uint32_t>(decimalValue(f.txtParameter)));
            break;
        default:
            r.Parameter = static_cast<int32_t>(hexValueOf(f.txtParameter));
            break;
    }

    r.Commands = f.txtCommand;
    if (category == EventCategory::OriginReturn) {
        // Return and JOG events ignore the command boxes: slot 0 gets the device's initial
        // command, and JOG's slot 1 gets its motion command.
        r.Commands = {config.initCommand(), "", "", ""};
    } else if (category == EventCategory::Jog) {
        r.Commands = {config.initCommand(), JogCommand(f.optWorking, f.optDirection), "", ""};
    }

    r.Comment = f.txtComment;
    // Every stored record gets the editor's default graph parameters, replacing the event's graph
    // data; that is why StepEvent stores only a form that changed.
    r.Graph = GraphParams::EditorDefaults();
    return r;
}

bool WriteEvent(const EventForm& f, AppState& state) {
    if (state.gintEventNo < 1 || state.gintEventNo > MaxEventNo) return false;
    state.gtypEvents[state.gintEventNo] = FormToRecord(f, state.gtypConfig);
    state.gblnIsDataChanged = true;
    return true;
}

bool SameEntries(const EventForm& a, const EventForm& b) {
    // Caption, label, layout fields and optCommand are not compared, because they do not reach the
    // record.
    return a.kind == b.kind && a.chkPosition == b.chkPosition && a.chkOverride == b.chkOverride &&
           a.chkInitialize == b.chkInitialize && a.chkClear == b.chkClear &&
           a.txtParameter == b.txtParameter && a.txtCommand == b.txtCommand &&
           a.optWorking == b.optWorking && a.optDirection == b.optDirection &&
           a.txtNextEvent == b.txtNextEvent && a.txtComment == b.txtComment;
}

int StepEvent(EventForm& f, AppState& state, int direction, const EventForm& loaded) {
    const int current = state.gintEventNo;
    // The && short-circuits: WriteEvent runs only for a changed form, and store is true only when
    // that write also succeeded.
    const bool store = !SameEntries(f, loaded) && WriteEvent(f, state);
    state.gintEventNo = direction < 0 ? PreviousEventNo(current) : NextEventNo(current);
    ReadEvent(f, state);
    // The number returned is the event that was left, not the one moved to.
    return store ? current : 0;
}

}  // namespace lintor
