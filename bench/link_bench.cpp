// The serial link against orvo-sim on a pseudo-terminal:
//   BM_WholeTableRegistration  wall time of registering the settings and all
//                              62 events, divided by the sum of the waits it
//                              asks for (counter wall_per_wait; 1.0 is ideal);
//   BM_VerifiedRegistration    the same for register --verify: registration,
//                              reading the whole device back, comparing;
//   BM_TransactionOverhead     how long one transaction takes beyond its wait
//                              (counters median_overhead_us, p95_overhead_us;
//                              missed_replies counts replies that came too late).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench_device.h"
#include "link/link.h"
#include "link/serial_transport.h"
#include "model/app_state.h"
#include "sync/acquisition.h"
#include "sync/compare.h"
#include "sync/registration.h"

namespace {

using namespace lintor;

// Passes everything on and adds up the waits asked for.
class WaitCounter : public Transport {
public:
    explicit WaitCounter(Transport& t) : t_(t) {}
    OpenStatus open() override { return t_.open(); }
    void close() override { t_.close(); }
    bool isOpen() const override { return t_.isOpen(); }
    int portNumber() const override { return t_.portNumber(); }
    void setPortNumber(int n) override { t_.setPortNumber(n); }
    bool write(const std::string& text) override { return t_.write(text); }
    std::string readAll() override { return t_.readAll(); }
    void wait(int ms) override {
        waitedMs += ms;
        t_.wait(ms);
    }
    long long waitedMs = 0;

private:
    Transport& t_;
};

class Quiet : public Operator {
public:
    Answer Show(const Message& m) override {
        last = m.text;
        return Answer::No;
    }
    void ProgressSetValue(float) override {}
    void ProgressShow() override {}
    void ProgressHide() override {}
    std::string last;
};

bench::SimDevice& TheDevice() {
    static bench::SimDevice d;
    return d;
}

using bench::FullTable;

// Runs `job` on the full table against the simulator and reports its wall
// time divided by the sum of the waits it asked for. `job` gives "" when it
// succeeded, else what failed.
void MeasureAgainstWaits(benchmark::State& state,
                         const std::function<std::string(Link&, Quiet&, AppState&)>& job) {
    bench::SimDevice& dev = TheDevice();
    if (dev.path.empty()) {
        state.SkipWithError("orvo-sim did not start");
        return;
    }
    SerialTransport serial;
    serial.setDevicePath(dev.path);
    double ratio = 0;
    long long waits = 0;
    for (auto _ : state) {
        WaitCounter counter(serial);
        Link link(counter);
        Quiet op;
        AppState s = FullTable();
        QElapsedTimer t;
        t.start();
        const std::string failed = job(link, op, s);
        const double wallMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        if (!failed.empty()) {
            state.SkipWithError((failed + ": " + op.last).c_str());
            return;
        }
        waits = counter.waitedMs;
        ratio = wallMs / static_cast<double>(counter.waitedMs);
    }
    state.counters["waits_ms"] = static_cast<double>(waits);
    state.counters["wall_per_wait"] = ratio;
}

void BM_WholeTableRegistration(benchmark::State& state) {
    MeasureAgainstWaits(state, [](Link& link, Quiet& op, AppState& s) {
        return onRegistClicked(link, op, s).succeeded() ? "" : "registration failed";
    });
}
BENCHMARK(BM_WholeTableRegistration)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// register --verify: the registration, then the whole device read back into
// memory and compared with the table.
void BM_VerifiedRegistration(benchmark::State& state) {
    MeasureAgainstWaits(state, [](Link& link, Quiet& op, AppState& s) {
        const AppState file = s;
        DeviceConfig config;
        EventTable events;
        const bool read = onRegistClicked(link, op, s).succeeded() &&
                          AcquireDeviceData(link, op, config, events).succeeded();
        const bool same =
            read && listDifferences(config, events, file.gtypConfig, file.gtypEvents).empty();
        return same ? "" : "verification failed";
    });
}
BENCHMARK(BM_VerifiedRegistration)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransactionOverhead(benchmark::State& state) {
    bench::SimDevice& dev = TheDevice();
    if (dev.path.empty()) {
        state.SkipWithError("orvo-sim did not start");
        return;
    }
    const int waitMs = static_cast<int>(state.range(0));
    SerialTransport serial;
    serial.setDevicePath(dev.path);
    Link link(serial);
    std::vector<double> overUs;
    int missed = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const std::string reply = link.SendCommand("\r\n", waitMs);
        overUs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e3 - waitMs * 1000.0);
        if (reply != kIdleReply) ++missed;  // a late device on a busy machine
    }
    std::sort(overUs.begin(), overUs.end());
    state.counters["median_overhead_us"] = overUs[overUs.size() / 2];
    state.counters["p95_overhead_us"] = overUs[overUs.size() * 95 / 100];
    state.counters["max_overhead_us"] = overUs.back();
    state.counters["missed_replies"] = missed;
}
BENCHMARK(BM_TransactionOverhead)
    ->Arg(20)
    ->Arg(100)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
