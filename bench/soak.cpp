// A long run of the whole program (shell, windows loaded hidden, the real
// serial port, the graph program on the session bus) against the simulator:
// mode changes and register/acquire cycles spread over the run, the
// connection probe running in SET mode in between. Prints, once a minute and
// at the end, the resident memory, the open file descriptors, the shared
// memory blocks and how late the probe timer ticks.
//
//   soak --sim ORVO_SIM [--minutes 60] [--modes 1000] [--cycles 100]
//
// Runs on any Qt platform (offscreen is enough) inside a session bus that can
// start the graph program (bench/soak.sh sets both up).
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "events/frm_regist.h"
#include "graph/dbus_graph_object.h"
#include "link/serial_transport.h"
#include "shell/shell.h"
#include "sync/acquisition.h"
#include "sync/registration.h"
#include "ui/ui_setup.h"

namespace {

// Answers every question as an operator commissioning a machine would.
// Counts the messages.
class SoakOperator : public lintor::Operator {
public:
    int messages = 0;
    lintor::Answer Show(const lintor::Message& m) override {
        ++messages;
        if (m.buttons == lintor::Buttons::Ok) return lintor::Answer::Ok;
        // No device reset after each registration, and the acquired table is
        // not saved to a file (that would open the file dialog).
        if (m.text.find("リセットしますか") != std::string::npos) return lintor::Answer::No;
        if (m.text.find("ファイルに保存しますか") != std::string::npos) return lintor::Answer::No;
        return lintor::Answer::Yes;
    }
    void ProgressSetValue(float) override {}
    void ProgressShow() override {}
    void ProgressHide() override {}
};

long statusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    }
    return -1;
}

int countEntries(const char* dir) {
    return int(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lintor::SetUpJapaneseUi(app);
    QString sim;
    double minutes = 60;
    int modes = 1000, cycles = 100;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--sim") sim = args[i + 1];
        if (args[i] == "--minutes") minutes = args[i + 1].toDouble();
        if (args[i] == "--modes") modes = args[i + 1].toInt();
        if (args[i] == "--cycles") cycles = args[i + 1].toInt();
    }
    if (sim.isEmpty()) {
        std::fprintf(stderr, "usage: soak --sim ORVO_SIM [--minutes M] [--modes N] [--cycles N]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString link = dir.filePath("COM1");
    QProcess device;
    device.start(sim, {"--link", link});
    for (int i = 0; i < 50 && !QFile::exists(link); ++i) QThread::msleep(100);
    if (!QFile::exists(link)) {
        std::fprintf(stderr, "soak: the simulator did not start\n");
        return 1;
    }

    lintor::SerialTransport port(1);
    port.setDevicePath(link.toStdString());
    lintor::DBusGraphObjectFactory graphFactory;
    SoakOperator op;
    lintor::ShellOptions options;
    options.transport = &port;
    options.op = &op;
    options.graphFactory = &graphFactory;
    options.blockName = "/lintor-soak-" + std::to_string(::getpid());
    options.lockFile = dir.filePath("lintor.lock");
    lintor::Shell shell(options);
    if (!shell.Start({})) return 1;
    // A table worth registering.
    for (int n = 1; n <= lintor::MaxEventNo; ++n) {
        shell.state.gtypEvents[n].Commands[0] = "0882001F4000002710";
        shell.state.gtypEvents[n].Comment = "soak " + std::to_string(n);
    }
    const lintor::EventTable table = shell.state.gtypEvents;

    // Probe ticks: how late each comes after the interval, while idle in SET.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = -1;
    std::vector<qint64> lateness;
    bool busy = false;
    QObject::connect(shell.main()->tmrComm(), &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // A tick follows the previous one by the 500 ms interval plus the
        // probe's own waits; the period is watched for drift.
        if (lastTick >= 0 && !busy) lateness.push_back(now - lastTick);
        lastTick = now;
    });

    const int steps = modes + cycles;
    const qint64 totalMs = qint64(minutes * 60000);
    int step = 0, modeChanges = 0, registered = 0, acquiredSame = 0;
    const long rss0 = statusKb("VmRSS:");
    const int fd0 = countEntries("/proc/self/fd");
    const int shm0 = countEntries("/dev/shm");
    std::printf(
        "minute  VmRSS_kB  VmHWM_kB  fds  shm  mode_changes  cycles  probe_period_ms(mean/max)\n");
    auto report = [&](const char* label) {
        double mean = 0;
        qint64 worst = 0;
        for (qint64 l : lateness) {
            mean += double(l);
            worst = std::max(worst, l);
        }
        if (!lateness.empty()) mean /= double(lateness.size());
        std::printf("%6s  %8ld  %8ld  %3d  %3d  %12d  %6d  %.1f/%lld\n", label, statusKb("VmRSS:"),
                    statusKb("VmHWM:"), countEntries("/proc/self/fd"), countEntries("/dev/shm"),
                    modeChanges, registered, mean, static_cast<long long>(worst));
        std::fflush(stdout);
        lateness.clear();
    };
    QTimer minute;
    int minuteNo = 0;
    QObject::connect(&minute, &QTimer::timeout,
                     [&] { report(std::to_string(++minuteNo).c_str()); });
    minute.start(60000);

    QTimer next;
    next.setSingleShot(true);
    QObject::connect(&next, &QTimer::timeout, [&] {
        busy = true;
        // Every (steps / cycles)-th step is a register/acquire cycle, the rest mode changes.
        const bool cycle =
            cycles > 0 && step % std::max(1, steps / cycles) == 0 && registered < cycles;
        if (cycle) {
            if (shell.main()->modeIndex() != 0) shell.main()->optMode(0)->click();
            shell.state.gtypEvents = table;
            shell.regist()->cmdRegistClick();
            shell.regist()->cmdAcquireClick();
            ++registered;
            // The device keeps the commands (not the comments).
            bool same = true;
            for (int n = 1; n <= lintor::MaxEventNo; ++n) {
                same = same && shell.state.gtypEvents[n].Commands == table[n].Commands;
            }
            acquiredSame += same;
        } else {
            // SET -> DIRECT -> NORMAL -> SET ...
            shell.main()->optMode((shell.main()->modeIndex() + 1) % 3)->click();
            ++modeChanges;
        }
        ++step;
        lastTick = -1;
        busy = false;
        if (step >= steps) {
            QTimer::singleShot(std::max<qint64>(0, totalMs - clock.elapsed()), [&] {
                report("end");
                std::printf(
                    "start: VmRSS %ld kB, %d fds, %d shm entries; %d cycles, %d read back "
                    "equal, %d messages\n",
                    rss0, fd0, shm0, registered, acquiredSame, op.messages);
                shell.state.gblnIsDataChanged = false;
                shell.main()->close();
                app.quit();
            });
            return;
        }
        // Spread the steps over the run, idling in SET mode between them.
        const qint64 due = totalMs * step / steps;
        if (shell.main()->modeIndex() != 0 && step % 3 == 0) shell.main()->optMode(0)->click();
        next.start(int(std::max<qint64>(10, due - clock.elapsed())));
    });
    next.start(1000);
    const int rc = QApplication::exec();
    device.terminate();
    device.waitForFinished(3000);
    return rc;
}
