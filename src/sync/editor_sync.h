// The event editor's device buttons: registering and test-running the one
// event shown in the editor.
#pragma once

#include "base/operator.h"
#include "base/outcome.h"
#include "events/event_editor.h"
#include "link/link.h"
#include "model/app_state.h"

namespace lintor {

// The editor's register button: stores the form into event `eventNo`, puts
// the device into SET mode, registers that event, shows the outcome and
// reloads the form from the table. The window disables itself before and
// afterwards renders the event's list row again and enables itself.
// Fails without sending anything when `eventNo` is not 1..62.
Outcome RegistFromEditor(EventForm& form, AppState& state, int eventNo, Link& link, Operator& op);

// The editor's test-run button: runs event `eventNo` as the device holds it
// (the form is not stored), shows the outcome and reloads the form from the
// table, dropping edits that were not stored.
Outcome RunFromEditor(EventForm& form, const AppState& state, int eventNo, Link& link,
                      Operator& op);

}  // namespace lintor
