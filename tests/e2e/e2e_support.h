// Runs orvo-sim on a pseudo-terminal and lintor-cli against it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "files/event_file.h"

namespace lintor::e2e {

// A simulated device on its own pseudo-terminal; stopped when destroyed.
class Sim {
public:
    explicit Sim(const QStringList& options = {});
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    bool started() const { return !path_.empty(); }
    // The port's name: a symbolic link to the terminal, removed when the
    // simulator ends.
    const std::string& path() const { return path_; }
    // The terminal itself (/dev/pts/N).
    const std::string& terminal() const { return terminal_; }

private:
    QProcess proc_;
    std::string link_;
    std::string terminal_;
    std::string path_;
};

struct CliResult {
    int rc = -1;  // exit code; -1 when it did not end in time
    std::string out;
    std::string err;
    qint64 ms = 0;  // wall time of the run
};

// lintor-cli with these arguments, standard input not a terminal.
// A run longer than timeoutMs is killed and gives rc -1.
CliResult RunCli(const QStringList& args, int timeoutMs = 30000);
// The same with --port path in front.
CliResult RunCliOn(const Sim& sim, const QStringList& args, int timeoutMs = 30000);

// A fresh, empty directory for this test's files.
std::string TempDir();

// Device states that tests start from, each made once by registering an
// event file through lintor-cli on a simulated device (--instant, plain
// "register" with these options). ctest makes them in a set-up test (the
// test program run with --make-states DIR) and names DIR in
// LINTOR_E2E_STATES; a program run without it makes the ones it uses itself.
struct RegisteredTable {
    std::string name;  // the state file is DIR/<name>.state
    EventFileData table;
    QStringList registerOptions;  // e.g. --no
};
// Registers every table and writes DIR/<name>.state for each; false (with
// the reason on standard error) when one of them fails.
bool MakeRegisteredStates(const std::string& dir, const std::vector<RegisteredTable>& tables);
// A copy, this test's own, of the state after registering `table`.
std::string RegisteredState(const RegisteredTable& registered);
// main() of a test program with registered states: handles --make-states.
// Returns -1 when the program is to run its tests.
int MakeStatesIfAsked(int argc, char** argv, const std::vector<RegisteredTable>& tables);

}  // namespace lintor::e2e
