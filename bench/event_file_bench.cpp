// Encoding and decoding a full event table, and saving and loading it as a file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/event_file.h"

namespace {

using namespace lintor;

// Gives every event from 1 to MaxEventNo four commands, a Japanese comment ending in its number
// and varied fields, so the encoded table has no two events alike. NextEvent stays in 1..62: n =
// 62 gives 62 % 62 + 1 = 1.
EventFileData fullTable() {
    EventFileData d;
    for (int n = 1; n <= MaxEventNo; ++n) {
        EventRecord& e = d.events[n];
        e.Category = static_cast<uint8_t>(n % 7);
        e.Flags = 8;
        e.NextEvent = static_cast<uint8_t>(n % 62 + 1);
        e.Parameter = n * 20;
        e.Commands = {"0900001F4006400007D0", "0882001F4000002710", "0485400000", "028000"};
        e.Comment = "原点復帰後に加減速動作で搬送位置へ移動する（テスト用イベント" +
                    std::to_string(n) + "）";
        e.Graph = GraphParams::EditorDefaults();
    }
    d.config = DeviceConfig::StartValues();
    d.config.DefaultInit = "0900001F4006400007D0";
    d.config.MoveUnit = 4296;
    return d;
}

void BM_EncodeEventFile(benchmark::State& state) {
    EventFileData d = fullTable();
    for (auto _ : state) {
        auto bytes = EncodeEventFile(d.events, d.config);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeEventFile);

void BM_DecodeEventFile(benchmark::State& state) {
    EventFileData d = fullTable();
    // Encoded once before the loop, so only decoding is timed.
    auto bytes = EncodeEventFile(d.events, d.config);
    for (auto _ : state) {
        EventFileData out;
        if (!DecodeEventFile(bytes, out).ok) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.events[62].Comment.data());
    }
    // Throughput is the encoded size times the iterations run.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeEventFile);

void BM_SaveAndLoadEventFile(benchmark::State& state) {
    EventFileData d = fullTable();
    std::string tmpl = (std::filesystem::temp_directory_path() / "lintor-bench-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in tmpl itself, so tmpl then names the folder it
    // created.
    if (!::mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string path = tmpl + "/bench.OVX";
    // Each iteration writes the file and reads it back, so the time covers both directions on
    // disk.
    for (auto _ : state) {
        if (!WriteEventFile(path, d.events, d.config).ok) state.SkipWithError("save failed");
        EventFileData out;
        if (!ReadEventFile(path, out).ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(out.config.MoveUnit);
    }
    // The error_code overload keeps a failed clean-up from throwing after the timing has ended.
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}
BENCHMARK(BM_SaveAndLoadEventFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
