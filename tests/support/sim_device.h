// The simulator's device engine behind the fake transport: real device
// answers without a terminal and without waiting.
#pragma once

#include <string>

#include "device.h"
#include "support/fake_transport.h"

namespace lintor::test {

struct SimDevice {
    orvosim::Device device;

    SimDevice() { device.SetInstant(true); }

    void attach(FakeTransport& port) {
        port.responder = [this](const std::string& text) { return answer(text); };
    }
    std::string answer(const std::string& text) {
        std::string out;
        for (const orvosim::Reply& r : device.Feed(text)) out += r.text;
        return out;
    }
};

}  // namespace lintor::test
