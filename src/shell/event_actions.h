// What the event windows start outside the windows, done on the device: the
// program's side of EventActions.
#pragma once

#include <functional>

#include "base/operator.h"
#include "link/link.h"
#include "model/app_state.h"
#include "ui/window_contracts.h"

namespace lintor {

class DeviceEventActions : public EventActions {
public:
    // `startGraph` opens the graph program on an event.
    DeviceEventActions(AppState& state, Link& link, Operator& op,
                       std::function<void(int eventNo)> startGraph);

    bool AskUser(const std::function<bool()>& save) override;
    std::string AcquireAll(const std::function<bool()>& save) override;
    Outcome RegistAll() override;
    Outcome RunSelectedEvent(int eventNo) override;
    Outcome RegistEditedEvent(int eventNo, const EventRecord& record) override;
    Outcome RunEditedEvent(int eventNo) override;
    void StartGraph(int eventNo) override;

private:
    AppState& state_;
    Link& link_;
    Operator& op_;
    std::function<void(int)> startGraph_;
};

}  // namespace lintor
