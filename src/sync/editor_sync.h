// The event editor's device buttons: registering and test-running the one
// event shown in the editor.
#pragma once

#include "base/operator.h"
#include "base/outcome.h"
#include "link/link.h"
#include "model/app_state.h"
#include "model/event_record.h"

namespace lintor {

// The editor's register button: stores `record` (the editor's form) into
// event `eventNo`, puts the device into SET mode, registers that event and
// shows the outcome. The window disables itself before and afterwards loads
// the form from the table, renders the event's list row again and enables
// itself. Fails without storing or sending anything when `eventNo` is not
// 1..62.
Outcome RegistFromEditor(const EventRecord& record, AppState& state, int eventNo, Link& link,
                         Operator& op);

// The editor's test-run button: runs event `eventNo` as the device holds it
// (the form is not stored) and shows the outcome; the window then loads the
// form from the table, dropping edits that were not stored.
Outcome RunFromEditor(int eventNo, Link& link, Operator& op);

}  // namespace lintor
