// Every window of the build around a simulated device, started, with no
// message shown yet: the fixture of window tests that talk to a device.
#pragma once

#include <gtest/gtest.h>

#include "support/sim_device.h"
#include "support/ui_harness.h"
#include "ui/window_registry.h"

namespace lintor::test {

struct SimShellFixture : ::testing::Test {
    ShellHarness h;
    SimDevice sim;

    void SetUp() override {
        h.registerWindows = RegisterWindows;
        sim.attach(h.port);
        h.start();
        h.op.messages.clear();
    }
    AppState& state() { return h.shell->state; }
};

}  // namespace lintor::test
