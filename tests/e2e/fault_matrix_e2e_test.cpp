// Every device operation of lintor-cli under every fault of the simulated
// device: each run ends within the time the same operation takes on a
// healthy device plus a small margin, reports the failure with its message and
// exit status, writes no file on failure, lets no control character of the
// device reach the terminal, and the tool works normally once the fault is gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <cctype>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "files/event_file.h"
#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor::e2e {
namespace {

constexpr const char* kNoResponse = "Error:0 ORVO-7000からの応答がありません";

struct Operation {
    std::string name;
    QStringList args;     // FILE stands for the table file, OUT for a file to write
    QString errorOption;  // --error CMD=CODE that makes the device refuse the operation
    QString hangupAfter;  // lines answered before the line goes, in the middle of the operation
};

void PrintTo(const Operation& op, std::ostream* os) {
    *os << op.name;
}

struct Fault {
    std::string name;
    QStringList options;
};

EventFileData Table() {
    EventFileData d;
    d.config = DeviceConfig::StartValues();
    d.config.DefaultInit = "0900001F4003200007D0";
    d.events[1].Category = 0;
    d.events[1].Flags = 8;
    d.events[1].Commands[0] = "0900001F4003200007D0";
    d.events[1].Comment = "fault";
    return d;
}

QStringList Resolve(const QStringList& args, const std::string& file, const std::string& out) {
    QStringList r;
    for (const QString& a : args)
        r << (a == "FILE"  ? QString::fromStdString(file)
              : a == "OUT" ? QString::fromStdString(out)
                           : a);
    return r;
}

// Any byte a terminal acts on, but LF (and CR LF for a reply).
bool RawControl(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    }
    return false;
}

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"version", {"version"}, "VER=0D", "3"},
        {"mode?", {"mode"}, "MODE=0D", "1"},
        {"mode SET", {"mode", "SET"}, "MODE=0D", "1"},
        {"mode DIRECT", {"mode", "DIRECT"}, "DIRECT=0D", "1"},
        {"register", {"register", "FILE"}, "REGIST=05", "12"},
        {"acquire", {"acquire", "OUT"}, "VIEW=0D", "12"},
        {"compare", {"compare", "FILE"}, "VIEW=0D", "12"},
        {"run", {"run", "1"}, "RUN=0D", "1"},
        {"log", {"log"}, "LOG=0D", "1"},
        {"last-error", {"last-error"}, "GETLASTERROR=0D", "1"},
        {"reset", {"--yes", "reset"}, "RESET=0D", "2"},
        {"init", {"--yes", "init"}, "INIT=22", "1"},
        {"send", {"send", "0301FF"}, "DIRECT=0D", "1"},
    };
    return ops;
}

const std::vector<Fault>& Faults() {
    static const std::vector<Fault> faults = {
        {"silent", {"--silent"}},
        {"late", {"--late", "150"}},
        {"garbage", {"--garbage"}},
        {"partial", {"--partial"}},
        {"error", {}},    // the operation's own --error option
        {"hang-up", {}},  // the operation's own --hangup-after
        {"throttled", {"--throttle"}},
    };
    return faults;
}

// The exit status each cell must give: 0 where the operation still succeeds.
int ExpectedStatus(const std::string& op, const std::string& fault) {
    if (fault == "throttled") return 0;
    // The reset is judged by the idle reply at its end only: a refused
    // "RESET" followed by an idle device reports the reset as done.
    if (op == "reset" && fault == "error") return 0;
    // send shows whatever arrived within the wait, and succeeds only when the
    // device's status line says OK.
    return 1;
}

// The device holding the table: every run starts from this state.
const RegisteredTable& Registered() {
    static const RegisteredTable r{"fault-matrix", Table(), {}};
    return r;
}

class FaultMatrix : public ::testing::TestWithParam<Operation> {};

TEST_P(FaultMatrix, EveryFault) {
    const Operation& op = GetParam();
    const std::string dir = TempDir();
    const std::string file = dir + "/table.ovx";
    const EventFileData table = Table();
    ASSERT_TRUE(WriteEventFile(file, table.events, table.config).ok);
    const std::string deviceState = RegisteredState(Registered());
    ASSERT_FALSE(deviceState.empty());

    // A healthy device holding the table: the baseline, and the proof that
    // the tool works normally without the fault.
    auto healthy = [&](const std::string& when) {
        const QString state = QString::fromStdString(dir + "/healthy.state");
        QFile::remove(state);
        QFile::copy(QString::fromStdString(deviceState), state);
        Sim sim({"--instant", "--state", state});
        EXPECT_TRUE(sim.started());
        const std::string out = dir + "/healthy.ovx";
        QFile::remove(QString::fromStdString(out));
        CliResult r = RunCliOn(sim, Resolve(op.args, file, out));
        EXPECT_EQ(r.rc, 0) << op.name << " on a healthy device " << when << ": " << r.out << r.err;
        return r;
    };
    const CliResult base = healthy("before the faults");

    for (const Fault& fault : Faults()) {
        QStringList options = fault.options;
        if (fault.name == "error") options << "--error" << op.errorOption;
        if (fault.name == "hang-up") options << "--hangup-after" << op.hangupAfter;
        // The device holds the table, as the healthy one did.
        const QString state = QString::fromStdString(dir + "/" + fault.name + ".state");
        QFile::remove(state);
        QFile::copy(QString::fromStdString(deviceState), state);
        options << "--state" << state;
        Sim sim(options);
        ASSERT_TRUE(sim.started());
        const std::string out = dir + "/" + fault.name + ".ovx";
        CliResult r = RunCliOn(sim, Resolve(op.args, file, out), 60000);
        const std::string cell = op.name + " × " + fault.name;
        ASSERT_NE(r.rc, -1) << cell << ": did not end";
        // The same waits as on a healthy device (every transaction waits its
        // fixed time); a line at the real speed may add its bytes' time.
        EXPECT_LE(r.ms, base.ms + 3000) << cell;
        EXPECT_EQ(r.rc, ExpectedStatus(op.name, fault.name)) << cell << ":\n" << r.out << r.err;
        EXPECT_FALSE(RawControl(r.out)) << cell << ": " << r.out;
        if (r.rc != 0) {
            // (The console shows what arrived: nothing, for no reply.)
            if (op.name != "send") {
                EXPECT_FALSE(r.out.empty() && r.err.empty())
                    << cell << ": a failure without a message";
            }
            if (op.name == "acquire") {
                EXPECT_FALSE(QFile::exists(QString::fromStdString(out))) << cell;
            }
        }
        if (fault.name == "silent" && (op.name == "log" || op.name == "last-error")) {
            EXPECT_NE(r.out.find(kNoResponse), std::string::npos) << cell << ": " << r.out;
        }
        std::printf("[matrix] %-12s %-10s rc=%d %6lld ms (healthy %lld ms) | %s\n", op.name.c_str(),
                    fault.name.c_str(), r.rc, static_cast<long long>(r.ms),
                    static_cast<long long>(base.ms), r.out.substr(0, r.out.find('\n')).c_str());
    }
    healthy("after the faults");
}

std::string CellName(const ::testing::TestParamInfo<Operation>& info) {
    std::string n;
    for (char c : info.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultMatrix, ::testing::ValuesIn(Operations()), CellName);

}  // namespace
}  // namespace lintor::e2e

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // --make-states DIR: ctest's set-up, the registered table for all the operations.
    if (const int rc = lintor::e2e::MakeStatesIfAsked(argc, argv, {lintor::e2e::Registered()});
        rc >= 0)
        return rc;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
