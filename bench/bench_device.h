// What the benchmarks that drive orvo-sim on a pseudo-terminal share: one
// simulator for the whole run and a full table of 62 events to register.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <string>

#include "model/app_state.h"

namespace lintor::bench {

// One simulator for the whole run; `path` is its terminal.
struct SimDevice {
    explicit SimDevice(QStringList extraArgs = {}) {
        sim.setProgram(QStringLiteral(LINTOR_SIM_PATH));
        sim.setArguments(QStringList{"--exit-after-idle", "120"} + extraArgs);
        sim.start();
        sim.waitForStarted(5000);
        QElapsedTimer t;
        t.start();
        while (!sim.canReadLine() && t.elapsed() < 5000 && sim.state() == QProcess::Running) {
            sim.waitForReadyRead(100);
        }
        path = sim.readLine().trimmed().toStdString();
    }
    ~SimDevice() {
        sim.terminate();
        sim.waitForFinished(2000);
    }
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;
    QProcess sim;
    std::string path;
};

// Every event in use with two commands, and no reset offer at the end.
inline AppState FullTable() {
    AppState s;
    s.gblnIsConfigChanged = false;
    for (int n = 1; n <= MaxEventNo; ++n) {
        EventRecord& e = s.gtypEvents[n];
        e.Category = static_cast<uint8_t>(EventCategory::Issue);
        e.Flags = 8;
        e.NextEvent = 0;
        e.Commands = {"0900001F4006400007D0", "0486400000"};
    }
    return s;
}

}  // namespace lintor::bench
