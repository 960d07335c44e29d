// Printing the event table's pages and the settings page into a PDF file
// (landscape, the mincho face at 10 pt), the same routines the File menu uses.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "events/grid_model.h"
#include "files/print_job.h"
#include "sync/settings_words.h"
#include "ui/ui_setup.h"

namespace {

void BM_PrintLinesToPdf(benchmark::State& state) {
    lintor::EventTable events;
    lintor::DeviceConfig config = lintor::DeviceConfig::StartValues();
    for (int n = 1; n <= 62; ++n) {
        events[n].Commands[0] = "0882001F40000003E8";
        events[n].Comment = "コメント" + std::to_string(n);
    }
    lintor::GridModel grid(events, config);
    grid.ReadAllEvents(1);
    const lintor::PrintHeading heading{"/home/op/table.OVX", "2026/12/13 04:05:06"};
    const auto pages = [&](lintor::PageRoom room) {
        return lintor::PrintPages(grid, heading, {lintor::SettingsInWords(config)}, room);
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("table.pdf");
    for (auto _ : state) {
        if (!lintor::PrintPagesToPdf(pages, path)) state.SkipWithError("printing failed");
    }
}
BENCHMARK(BM_PrintLinesToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lintor::SetUpJapaneseUi(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
