// Records the state of the two timers that the port state switches.
#pragma once

#include <string>
#include <vector>

#include "link/link.h"

namespace lintor::test {

class FakeTimers : public PortTimers {
public:
    bool probe = false;
    bool receive = false;
    std::vector<std::string> events;  // "probe:on", "probe:off", "receive:on", "receive:off"

    void setProbeEnabled(bool on) override {
        probe = on;
        events.push_back(on ? "probe:on" : "probe:off");
    }
    void setReceiveEnabled(bool on) override {
        receive = on;
        events.push_back(on ? "receive:on" : "receive:off");
    }
};

}  // namespace lintor::test
