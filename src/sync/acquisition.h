// Reading the events stored in the device back into the table (frmRegist).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/operator.h"
#include "base/outcome.h"
#include "link/link.h"
#include "model/app_state.h"
#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor {

// The empty event: everything zero or empty, Graph at its defaults (1, 1, 32, 64).
void WriteEmptyEvent(AppState& state, int eventNo);
EventRecord emptyEvent();

// Fills `event` from a "VIEW" reply cut into lines. Gives false and leaves
// `event` untouched when the reply carries no record line (too few lines,
// status not OK, a short or malformed record, non-hexadecimal fields).
bool parseViewReply(const std::vector<std::string>& lines, EventRecord& event);

// The preamble (SET with 80 ms), all 62 events emptied and the table marked
// as changed, then one "VIEW" per event with progress. Stops at the first
// failing transaction with its message; later events stay empty. The caller
// rebuilds the grid afterwards, whatever the result.
// Succeeded when every event was read; a failure carries the message shown.
Outcome AcquireAllEvents(Link& link, Operator& op, AppState& state);

// Reads the detailed settings and all 62 events from the device into
// `config` and `events` (both left as they were on failure); the program's
// table, settings and flags are not touched. The failure carries the message
// the acquisition showed.
Outcome AcquireDeviceData(Link& link, Operator& op, DeviceConfig& config, EventTable& events);

// What the event list window shows after cmdAcquire.
struct AcquireOutcome {
    bool acquired = false;  // settings and all events read
    std::string caption;    // the new window caption, "" to keep the old one
};

// cmdAcquire of frmRegist: offer to save (`save` runs the save dialog and
// gives yes when the file was written), detailed settings, all events. On
// success the table belongs to no file (fileName cleared). The caller
// disables the window first and rebuilds the grid and re-enables it after.
AcquireOutcome onAcquireClicked(Link& link, Operator& op, AppState& state,
                                const std::function<bool()>& save);

}  // namespace lintor
