// Registering the whole table from the event list window, offscreen, against
// orvo-sim on a pseudo-terminal, timed at the device: from the first line it
// receives to the last REGIST/DELETE line, divided by the sum of the waits of
// the lines before that one (counter device_per_wait; 1.0 is ideal).
//   BM_RegistFromWindow/0  the registration routine alone, no window
//   BM_RegistFromWindow/1  the window's button, messages answered, no progress box
//   BM_RegistFromWindow/2  the window's button with the progress box, as the
//                          program runs it
// overhead_us_per_line is the time beyond the waits, per line sent;
// progress_us_per_step the time one step of the progress box takes
// (progress_cpu_us_per_step: the processor time of this thread in it);
// show_ms the time showing the box takes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_device.h"
#include "events/frm_regist.h"
#include "link/link.h"
#include "link/protocol.h"
#include "link/serial_transport.h"
#include "model/app_state.h"
#include "shell/event_actions.h"
#include "shell/frm_progress.h"
#include "sync/registration.h"
#include "ui/gui_operator.h"
#include "ui/window_registry.h"

namespace {

using namespace lintor;

qint64 ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The window's operator with every message answered No instead of shown;
// it adds up the time spent in the progress box's steps.
class AnsweringOperator : public GuiOperator {
public:
    Answer Show(const Message& m) override {
        last = m.text;
        return Answer::No;
    }
    void ProgressSetValue(float value) override {
        QElapsedTimer t;
        t.start();
        const qint64 cpu = ThreadCpuNs();
        GuiOperator::ProgressSetValue(value);
        progressNs += t.nsecsElapsed();
        progressCpuNs += ThreadCpuNs() - cpu;
        ++steps;
    }
    void ProgressShow() override {
        QElapsedTimer t;
        t.start();
        GuiOperator::ProgressShow();
        showNs += t.nsecsElapsed();
    }
    std::string last;
    qint64 showNs = 0;
    qint64 progressNs = 0;
    qint64 progressCpuNs = 0;
    int steps = 0;
};

// One simulator for the whole run, writing the moment of each line it gets.
struct Device {
    Device() : times(dir.filePath("times.txt")), sim({"--times", times}), path(sim.path) {}
    // The lines logged so far: microseconds and the line.
    std::vector<std::pair<long long, std::string>> lines() const {
        std::vector<std::pair<long long, std::string>> out;
        QFile f(times);
        if (!f.open(QIODevice::ReadOnly)) return out;
        while (!f.atEnd()) {
            const std::string line = f.readLine().trimmed().toStdString();
            const std::size_t space = line.find(' ');
            out.emplace_back(std::stoll(line.substr(0, space)),
                             space == std::string::npos ? "" : line.substr(space + 1));
        }
        return out;
    }
    QTemporaryDir dir;
    QString times;
    bench::SimDevice sim;
    const std::string& path;
};

Device& TheDevice() {
    static Device d;
    return d;
}

using bench::FullTable;

// The wait of a line the registration sends, or -1 for any other line.
int WaitOf(const std::string& line) {
    const std::string keyword = line.substr(0, line.find(' '));
    for (const protocol::Command& c : {protocol::kEmptyLine, protocol::kSet, protocol::kConfig,
                                       protocol::kRegist, protocol::kDelete}) {
        if (c.keyword == keyword) return c.waitMs;
    }
    return -1;
}

bool IsEventLine(const std::string& line) {
    return line.starts_with(protocol::kRegist.keyword) ||
           line.starts_with(protocol::kDelete.keyword);
}

void BM_RegistFromWindow(benchmark::State& state) {
    Device& dev = TheDevice();
    if (dev.path.empty()) {
        state.SkipWithError("orvo-sim did not start");
        return;
    }
    const int variant = static_cast<int>(state.range(0));
    SerialTransport serial;
    serial.setDevicePath(dev.path);
    Link link(serial);
    link.setMode(Mode::Set);
    AnsweringOperator op;
    frmProgress progress;
    if (variant == 2) op.setProgressWindow(&progress);
    AppState table = FullTable();
    DeviceEventActions actions(table, link, op, {});
    WindowContext context{table, link, op, nullptr, nullptr, &actions};
    std::unique_ptr<frmRegist> window;
    if (variant > 0) {
        window = std::make_unique<frmRegist>(context);
        window->show();
        QApplication::processEvents();
    }

    double ratio = 0, overheadUs = 0, waits = 0, progressUs = 0, progressCpuUs = 0, showMs = 0;
    int runs = 0;
    for (auto _ : state) {
        table = FullTable();
        op.progressNs = 0;
        op.showNs = 0;
        op.progressCpuNs = 0;
        op.steps = 0;
        const std::size_t before = dev.lines().size();
        bool ok = false;
        if (window) {
            window->cmdRegistClick();
            ok = window->lastOutcome().succeeded();
        } else {
            ok = onRegistClicked(link, op, table).succeeded();
        }
        if (!ok) {
            state.SkipWithError(("registration failed: " + op.last).c_str());
            return;
        }
        state.PauseTiming();
        QApplication::processEvents();
        auto lines = dev.lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
        std::size_t last = lines.size();
        while (last > 0 && !IsEventLine(lines[last - 1].second)) --last;
        long long waitMs = 0;
        for (std::size_t i = 0; i + 1 < last; ++i) {
            const int w = WaitOf(lines[i].second);
            if (w < 0) {
                state.SkipWithError(("unexpected line " + lines[i].second).c_str());
                return;
            }
            waitMs += w;
        }
        if (last < 2 || waitMs == 0) {
            state.SkipWithError("the device logged no registration");
            return;
        }
        const double elapsedUs = static_cast<double>(lines[last - 1].first - lines[0].first);
        waits = static_cast<double>(waitMs);
        ratio += elapsedUs / (waits * 1000.0);
        overheadUs += (elapsedUs - waits * 1000.0) / static_cast<double>(last - 1);
        progressUs += op.steps ? static_cast<double>(op.progressNs) / 1e3 / op.steps : 0;
        progressCpuUs += op.steps ? static_cast<double>(op.progressCpuNs) / 1e3 / op.steps : 0;
        showMs += static_cast<double>(op.showNs) / 1e6;
        ++runs;
        state.ResumeTiming();
    }
    state.counters["waits_ms"] = waits;
    // The mean over the iterations.
    state.counters["device_per_wait"] = runs ? ratio / runs : 0;
    state.counters["overhead_us_per_line"] = runs ? overheadUs / runs : 0;
    state.counters["progress_us_per_step"] = runs ? progressUs / runs : 0;
    state.counters["progress_cpu_us_per_step"] = runs ? progressCpuUs / runs : 0;
    state.counters["show_ms"] = runs ? showMs / runs : 0;
}
BENCHMARK(BM_RegistFromWindow)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
