#include "e2e_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace lintor::e2e {

Sim::Sim(const QStringList& options) {
    // The tool is given a name of this test's own: the terminal's number may
    // go to another test's simulator as soon as this one has ended.
    link_ = TempDir() + "/port";
    QStringList args = options;
    args << "--link" << QString::fromStdString(link_);
    args << "--exit-after-idle"
         << "60";  // never outlives a crashed test for long
    proc_.setProgram(QStringLiteral(LINTOR_SIM_PATH));
    proc_.setArguments(args);
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.start();
    if (!proc_.waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    while (!proc_.canReadLine() && t.elapsed() < 5000 && proc_.state() == QProcess::Running) {
        proc_.waitForReadyRead(100);
    }
    if (!proc_.canReadLine()) {
        ADD_FAILURE() << "orvo-sim did not start: " << proc_.readAllStandardError().toStdString();
        return;
    }
    terminal_ = proc_.readLine().trimmed().toStdString();
    path_ = link_;
}

Sim::~Sim() {
    if (proc_.state() != QProcess::NotRunning) {
        proc_.terminate();
        if (!proc_.waitForFinished(2000)) {
            proc_.kill();
            proc_.waitForFinished(2000);
        }
    }
}

CliResult RunCli(const QStringList& args, int timeoutMs) {
    CliResult r;
    QProcess p;
    p.setProgram(QStringLiteral(LINTOR_CLI_PATH));
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start();
    if (!p.waitForStarted(5000)) return r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        r.ms = t.elapsed();
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }
    r.ms = t.elapsed();
    r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

CliResult RunCliOn(const Sim& sim, const QStringList& args, int timeoutMs) {
    return RunCli(QStringList{"--port", QString::fromStdString(sim.path())} + args, timeoutMs);
}

std::string TempDir() {
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;  // removed at exit
    dirs.push_back(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/lintor-e2e-XXXXXX"));
    return dirs.back()->path().toStdString();
}

}  // namespace lintor::e2e
