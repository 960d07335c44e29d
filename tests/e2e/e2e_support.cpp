/*
 * Helpers for end-to-end tests that start the device simulator as a child process, run the
 * command-line tool against it and prepare device state files. Sim starts the simulator with a
 * symbolic link in a fresh temporary directory and waits for its first output line, the terminal
 * name. RunCliOn puts that link in front as --port and calls RunCli. Register uses both: it writes
 * an event file, runs "register" on an instant simulator that keeps its state in a file, and
 * checks that file once the simulator has ended. MakeRegisteredStates builds these files up front
 * for ctest's set-up, and RegisteredState gives each test a private copy, registering on demand
 * when no prepared file exists.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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
    // If the process does not start, path_ stays empty and started() reports false.
    if (!proc_.waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    // Waits up to 5 s, in 100 ms steps, for the first line, and stops early if the simulator
    // exits.
    while (!proc_.canReadLine() && t.elapsed() < 5000 && proc_.state() == QProcess::Running) {
        proc_.waitForReadyRead(100);
    }
    if (!proc_.canReadLine()) {
        ADD_FAILURE() << "orvo-sim did not start: " << proc_.readAllStandardError().toStdString();
        return;
    }
    // The first line on standard output is the terminal name. path_ is set only after it, so
    // started() is true only once the simulator has announced itself.
    terminal_ = proc_.readLine().trimmed().toStdString();
    path_ = link_;
}

Sim::~Sim() {
    if (proc_.state() != QProcess::NotRunning) {
        proc_.terminate();
        // Escalates to kill when the simulator does not end within 2 s of terminate.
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
    // Standard input is the null device, so the tool never sees a terminal and cannot block
    // waiting for typed input.
    p.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start();
    // A tool that fails to start gives rc -1, ms 0 and empty output.
    if (!p.waitForStarted(5000)) return r;
    // On timeout the process is killed and rc stays -1, but the output gathered so far is kept for
    // failure messages.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        r.ms = t.elapsed();
        r.out = p.readAllStandardOutput().toStdString();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }
    r.ms = t.elapsed();
    // A crash also gives -1, so -1 alone does not tell a timeout from a crash.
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
    // Each call makes a new directory. The static vector keeps every one alive until program exit,
    // when their destructors delete them.
    dirs.push_back(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/lintor-e2e-XXXXXX"));
    return dirs.back()->path().toStdString();
}

namespace {

// Registers the table on a fresh simulated device that keeps its state in
// `state`; the reason on standard error when it fails.
bool Register(const RegisteredTable& r, const std::string& state) {
    const std::string file = TempDir() + "/" + r.name + ".ovx";
    if (!WriteEventFile(file, r.table.events, r.table.config).ok) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    // Removed first so that the existence check below proves this registration wrote the file.
    QFile::remove(QString::fromStdString(state));
    CliResult reg;
    {
        Sim sim({"--instant", "--state", QString::fromStdString(state)});
        if (!sim.started()) return false;
        reg = RunCliOn(sim,
                       r.registerOptions + QStringList{"register", QString::fromStdString(file)});
    }  // the simulator has ended: the state file is complete
    if (reg.rc != 0 || !QFile::exists(QString::fromStdString(state))) {
        std::fprintf(stderr, "registering %s failed (%d): %s%s\n", r.name.c_str(), reg.rc,
                     reg.out.c_str(), reg.err.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool MakeRegisteredStates(const std::string& dir, const std::vector<RegisteredTable>& tables) {
    if (!QDir().mkpath(QString::fromStdString(dir))) return false;
    for (const RegisteredTable& t : tables) {
        if (!Register(t, dir + "/" + t.name + ".state")) return false;
    }
    return true;
}

std::string RegisteredState(const RegisteredTable& registered) {
    // Made once per program when ctest's set-up has not made it.
    static std::map<std::string, std::string> own;
    std::string source;
    // The prepared directory is used only when the variable is set, is non-empty and holds this
    // table's file. Otherwise the table is registered once per name and cached in own.
    if (const char* dir = std::getenv("LINTOR_E2E_STATES"); dir && *dir) {
        source = std::string(dir) + "/" + registered.name + ".state";
        if (!QFile::exists(QString::fromStdString(source))) source.clear();
    }
    if (source.empty()) {
        auto it = own.find(registered.name);
        if (it == own.end()) {
            const std::string made = TempDir() + "/" + registered.name + ".state";
            if (!Register(registered, made)) {
                ADD_FAILURE() << "cannot register " << registered.name;
                // An empty path tells the caller that registration failed. Nothing is cached, so a
                // later call tries again.
                return {};
            }
            it = own.emplace(registered.name, made).first;
        }
        source = it->second;
    }
    // The copy goes into a new directory, so each caller gets a file it may change without
    // touching the shared source.
    const std::string copy = TempDir() + "/" + registered.name + ".state";
    EXPECT_TRUE(QFile::copy(QString::fromStdString(source), QString::fromStdString(copy)))
        << source;
    return copy;
}

int MakeStatesIfAsked(int argc, char** argv, const std::vector<RegisteredTable>& tables) {
    // The loop stops one short of argc so the option always has a value. A trailing --make-states
    // is ignored and the tests run.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--make-states") == 0)
            return MakeRegisteredStates(argv[i + 1], tables) ? 0 : 1;
    }
    return -1;
}

}  // namespace lintor::e2e
