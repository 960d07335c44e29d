// Registering events to the device and test-running them (frmRegist).
#pragma once

#include <string>

#include "base/operator.h"
#include "base/outcome.h"
#include "link/link.h"
#include "model/app_state.h"
#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor {

// The jog step of a default initial-setting command: (start-speed divisor -
// high-speed divisor) / 256, rounded half to even, at least 1.
int jogStep(const std::string& initCommand);

// The "REGIST" or "DELETE" line (with CR LF) for event eventNo. For a jog
// event whose Commands[1] is a continuous constant-speed motion, the speed
// field of Commands[1] is first replaced in `event` by the start-speed
// divisor of the default initial-setting command.
std::string registCommandText(int eventNo, EventRecord& event, const DeviceConfig& config);

// Sends one event (no preamble; wait 100 ms). "" on success, else the
// "Error:" description.
std::string RegistEvent(Link& link, AppState& state, int eventNo);

// The preamble, then events 1..62 with progress; stops at the first refusal
// with its message. Yes when all 62 were accepted.
bool RegistAllEvents(Link& link, Operator& op, AppState& state);

// The preamble, then "RUN" (wait 40 ms). "" on success, else the description.
std::string RunEvent(Link& link, int eventNo);

// cmdRegist of frmRegist: detailed settings, all events, then "登録完了" or the
// offer of a device reset. The caller disables and re-enables the window.
// Succeeded when the device took the settings and every event (and a reset
// that was asked for went through); the message is the last one shown.
Outcome onRegistClicked(Link& link, Operator& op, AppState& state);

// cmdRun of frmRegist: test-runs event `eventNo` (the selected one) and shows the outcome.
Outcome onRunClicked(Link& link, Operator& op, int eventNo);

// The reset offer after a successful registration, shared by both register
// buttons: Yes resets the device and clears gblnIsConfigChanged. Failed only
// when the reset failed; the message is the last one shown.
Outcome offerDeviceReset(Link& link, Operator& op, AppState& state);

}  // namespace lintor
