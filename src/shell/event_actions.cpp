/*
 * Passes each EventActions call from the event windows to a free sync routine, handing it the
 * stored state, link and operator references. The object owns none of these, so they must outlive
 * it. AcquireAll gives back only the caption of the acquisition result, and the graph program is
 * opened through the callback given at construction.
 */
#include "shell/event_actions.h"

#include "sync/acquisition.h"
#include "sync/ask_user.h"
#include "sync/editor_sync.h"
#include "sync/registration.h"

namespace lintor {

DeviceEventActions::DeviceEventActions(AppState& state, Link& link, Operator& op,
                                       std::function<void(int)> startGraph)
    : state_(state), link_(link), op_(op), startGraph_(std::move(startGraph)) {}

bool DeviceEventActions::AskUser(const std::function<bool()>& save) {
    return lintor::AskUser(op_, state_, save);
}

std::string DeviceEventActions::AcquireAll(const std::function<bool()>& save) {
    return onAcquireClicked(link_, op_, state_, save).caption;
}

Outcome DeviceEventActions::RegistAll() {
    return onRegistClicked(link_, op_, state_);
}

Outcome DeviceEventActions::RunSelectedEvent(int eventNo) {
    return onRunClicked(link_, op_, eventNo);
}

Outcome DeviceEventActions::RegistEditedEvent(int eventNo, const EventRecord& record) {
    return RegistFromEditor(record, state_, eventNo, link_, op_);
}

Outcome DeviceEventActions::RunEditedEvent(int eventNo) {
    return RunFromEditor(eventNo, link_, op_);
}

// An empty startGraph callback makes StartGraph do nothing.
void DeviceEventActions::StartGraph(int eventNo) {
    if (startGraph_) startGraph_(eventNo);
}

}  // namespace lintor
