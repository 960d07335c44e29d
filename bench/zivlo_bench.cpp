// The designer following a typed value: one edit recomputes the profile,
// updates the summary and the two plots, and repaints both chart views
// (offscreen platform). Target: under 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QLineEdit>

#include "zivlo/graph_editor.h"

namespace {

void BM_RecomputeAndRedraw(benchmark::State& state, bool scurve, bool repaint = true) {
    zivlo::GraphEditor editor;
    lintor::GraphShare share{lintor::GraphParams::Defaults(), 0x1000 | 200};
    editor.load(share);
    editor.resize(1000, 700);
    editor.show();
    QApplication::processEvents();
    auto* top = editor.findChild<QLineEdit*>(QStringLiteral("txtTopRate"));
    auto* travel = editor.findChild<QLineEdit*>(QStringLiteral("txtTravel"));
    auto* velocity = editor.findChild<QChartView*>(QStringLiteral("chtVelocity"));
    auto* position = editor.findChild<QChartView*>(QStringLiteral("chtPosition"));
    if (scurve)
        editor.findChild<QWidget*>(QStringLiteral("optCurve_1"))->setProperty("checked", true);
    travel->setText(QStringLiteral("12"));  // a triangle and a trapezoid in turn
    int i = 0;
    for (auto _ : state) {
        top->setText(i++ % 2 ? QStringLiteral("8000") : QStringLiteral("4000"));  // refresh()
        if (!repaint) continue;
        velocity->viewport()->repaint();
        position->viewport()->repaint();
    }
    if (!editor.valid()) state.SkipWithError("the design is not valid");
}
BENCHMARK_CAPTURE(BM_RecomputeAndRedraw, linear, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RecomputeAndRedraw, scurve, true)->Unit(benchmark::kMillisecond);
// The share of the work before any painting.
BENCHMARK_CAPTURE(BM_RecomputeAndRedraw, scurve_no_paint, true, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
