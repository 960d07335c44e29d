// A whole program for window tests: the shell with a scripted device, a
// scripted operator and a scripted graph program; nothing sleeps.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <string>

#include "shell/shell.h"
#include "support/device_double.h"
#include "support/fake_graph.h"
#include "support/fake_operator.h"
#include "support/fake_transport.h"

namespace lintor::test {

struct ShellHarness {
    FakeTransport port;
    DeviceDouble device;
    FakeOperator op;
    FakeGraphScript graphScript;
    FakeGraphFactory graphFactory{graphScript};
    QTemporaryDir dir;
    std::unique_ptr<Shell> shell;
    // The windows built outside the shell; empty = none at all.
    std::function<void(WindowRegistry&)> registerWindows = [](WindowRegistry&) {};
    // The port number in use at each written text.
    std::vector<int> portAtWrite;

    ShellHarness() {
        port.responder = [this](const std::string& text) {
            portAtWrite.push_back(port.port);
            return device.answer(text);
        };
    }

    static std::string uniqueBlockName() {
        static std::atomic<int> n{0};
        return "/lintor-ui-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n);
    }

    ShellOptions options() {
        ShellOptions o;
        o.transport = &port;
        o.op = &op;
        o.graphFactory = &graphFactory;
        o.blockName = uniqueBlockName();
        o.lockFile = dir.filePath("lintor.lock");
        o.registerWindows = registerWindows;
        return o;
    }

    Shell& make() {
        shell = std::make_unique<Shell>(options());
        return *shell;
    }

    // Builds and starts; the messages and traffic of start-up are kept.
    Shell& start(const QString& args = {}) {
        make();
        shell->Start(args);
        return *shell;
    }

    int count(const std::string& text) const {
        int n = 0;
        for (const auto& m : op.messages) n += m.text == text;
        return n;
    }
};

}  // namespace lintor::test
