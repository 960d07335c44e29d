// Registering events to the device and test-running them (frmRegist).
#pragma once

#include <optional>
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
// and shows its message. Succeeded when all 62 were accepted; a failure
// carries the message shown.
Outcome RegistAllEvents(Link& link, Operator& op, AppState& state);

// The preamble, then "RUN" (wait 40 ms). "" on success, else the description.
std::string RunEvent(Link& link, int eventNo);

// A field whose line of the whole registration cannot be sent.
struct UnsendableField {
    int eventNo = 0;  // 1..62, or 0 for the detailed settings
    std::string
        field;  // as the operator knows it: "デフォルト初期設定", "コマンド１".."コマンド４"
};

// Builds every line of the whole registration (the eight CONFIG lines, then
// events 1..62) without sending anything and gives the first field that
// cannot go, or nullopt when the whole table can be sent. The table is not
// changed (the jog speed correction is made on a copy).
std::optional<UnsendableField> FindUnsendableField(const DeviceConfig& config,
                                                   const EventTable& events);

// The message for a table that cannot go whole: it names the event (or the
// detailed settings) and the field, and says that nothing was sent.
std::string unsendableMessage(const UnsendableField& found);

// cmdRegist of frmRegist: detailed settings, all events, then "登録完了" or the
// offer of a device reset. The caller disables and re-enables the window.
// Every line is built and checked first: a table that cannot go whole sends
// nothing at all (not even the preamble) and is reported by
// unsendableMessage.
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
