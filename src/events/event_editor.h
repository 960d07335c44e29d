// The event editor (frmEvents) as data: the form's state, the layout each
// kind gives it, and the rules that load an event into the form and store the
// form back into the table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/app_state.h"
#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor {

// The tool window shown beside the editor for a kind.
enum class ToolWindow : uint8_t { None, Builder, ReturnDialog };

struct EditorKindLayout {
    bool checkBoxesShown;          // chkPosition, chkOverride, chkInitialize
    const char* parameterLabel;    // lblParameter
    bool parameterShown;           // txtParameter
    int parameterMaxLength;        // 0 = no limit
    const char* parameterDefault;  // txtParameter after choosing the kind
    bool commandRowsShown;         // optCommand / txtCommand rows
    bool jogFrameShown;            // fraJog
    ToolWindow tool;
    bool presetsCheckBoxes;  // the four check boxes below are set on choosing the kind
    bool presetPosition, presetOverride, presetClear, presetInitialize;
};

// Layout of kind index 0..6 (an index outside that range gets the layout of 0).
const EditorKindLayout& KindLayoutFor(int kind);

// Continuous-motion command of a JOG event: working 0 "定速" / 1 "高速",
// direction 0 "CW" / 1 "CCW".
std::string JogCommand(int working, int direction);

// Whether txtParameter takes decimal digits (発行, 待機, 復帰) or hexadecimal ones.
bool ParameterTakesDecimal(int kind);

// Back and Next: 1 - 1 wraps to 62, 62 + 1 wraps to 1.
int PreviousEventNo(int eventNo);
int NextEventNo(int eventNo);

struct EventForm {
    std::string caption = "イベント詳細";
    std::string lblEventNo = "[ イベント XX ]";
    int kind = 0;              // selected optKind index 0..6, -1 = none selected
    bool chkPosition = false;  // ticked = relative
    bool chkOverride = false;
    bool chkInitialize = false;
    bool chkClear = false;
    std::string txtParameter = "000000";
    std::array<std::string, 4> txtCommand;
    int optCommand = 0;    // selected command box 0..3
    int optWorking = 0;    // 0 "定速", 1 "高速"
    int optDirection = 0;  // 0 "CW", 1 "CCW"
    std::string txtNextEvent = "00";
    std::string txtComment;

    // What the kind layout shows (kept in step with `kind` by SelectKind).
    bool checkBoxesShown = true;
    std::string lblParameter = "待機時間[0-327675](ms)";
    bool parameterShown = true;
    int parameterMaxLength = 6;
    bool commandRowsShown = true;
    bool jogFrameShown = false;
    ToolWindow tool = ToolWindow::Builder;
};

// The optKind Click handler: selects the kind and applies its layout,
// resetting the parameter box to the kind's default text. The window then
// shows `form.tool` (for the return dialog after ReadSetting of txtParameter).
void SelectKind(EventForm& form, int kind);

// Blanks the form: caption without number, kinds 0..4 unselected, parameter
// "0000", continuation "00", command boxes empty. The comment, the check boxes
// and lblEventNo stay.
void SetNoData(EventForm& form);

// Loads event `eventNo` of the table into the form.
void ReadEvent(EventForm& form, const EventTable& events, int eventNo);
// Loads event gintEventNo.
void ReadEvent(EventForm& form, const AppState& state);

// The record the form describes, as the editor stores it.
EventRecord FormToRecord(const EventForm& form, const DeviceConfig& config);

// Stores the form into event gintEventNo and marks the table changed.
// Returns false (and changes nothing) when gintEventNo is not an event.
bool WriteEvent(const EventForm& form, AppState& state);

// Whether the entries that make up the event's record (kind, check boxes,
// parameter, commands, JOG options, continuation, comment) are the same in
// both forms.
bool SameEntries(const EventForm& a, const EventForm& b);

// Back (-1) and Next (+1): stores the form when its entries differ from
// `loaded` (the form as the event was loaded), moves gintEventNo with
// wrap-around and loads that event. Browsing leaves an event that was not
// edited as it is, graph data included. Returns the event number that was
// stored (its list row needs rendering again), 0 when nothing was stored.
int StepEvent(EventForm& form, AppState& state, int direction, const EventForm& loaded);

}  // namespace lintor
