// The designer following a typed value: one edit recomputes the profile,
// updates the summary and the plots, and repaints the window once, as the
// event loop does: every chart view and whatever else the edit changed
// (offscreen platform). Target: under 5 ms for every step, valid or not.
//
// BM_Transition times one edit from a box holding FROM to the box holding TO
// (the step back is not timed), in this thread's processor time, so that
// the figure is the designer's own work and not the wait for a processor on a
// loaded machine: the steps of typing a new top rate over an
// old one (valid, empty, 6, 60, 600 below the start rate, then 6000), the
// travel emptied and typed again, and plain valid edits. Each case runs
// several times; the figure to read is the median (of the runs, and the
// median_ms counter: the median step within a run), which a busy machine
// moves least.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QLineEdit>
#include <algorithm>
#include <ctime>
#include <vector>

#include "zivlo/graph_editor.h"

namespace {

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Counts the paint events of the chart views: a step that did not repaint
// every plot is no measurement.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Editor {
    zivlo::GraphEditor editor;
    QList<QChartView*> views;
    PaintCounter counter;
    Editor(bool scurve) {
        lintor::GraphShare share{lintor::GraphParams::Defaults(), 0x1000 | 200};
        editor.load(share);
        editor.resize(1100, 800);
        editor.show();
        QApplication::processEvents();
        views = editor.findChildren<QChartView*>();
        for (QChartView* v : views) v->viewport()->installEventFilter(&counter);
        if (scurve)
            editor.findChild<QWidget*>(QStringLiteral("optCurve_1"))->setProperty("checked", true);
    }
    QLineEdit* box(const char* name) {
        return editor.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // Every plot marked for a redraw, then one pass of the event queue:
    // the window is painted and flushed once, with all that changed.
    // Returns false unless every plot was painted.
    bool redraw() {
        for (QChartView* v : views) v->viewport()->update();
        counter.paints = 0;
        QCoreApplication::sendPostedEvents();
        return counter.paints >= views.size();
    }
};

void BM_Transition(benchmark::State& state, const char* boxName, const char* from, const char* to,
                   bool scurve) {
    Editor e(scurve);
    QLineEdit* box = e.box(boxName);
    const QString a = QString::fromLatin1(from), b = QString::fromLatin1(to);
    std::vector<double> steps;
    for (auto _ : state) {
        box->setText(a);
        e.redraw();
        const double t0 = ThreadSeconds();
        box->setText(b);  // refresh()
        const bool painted = e.redraw();
        const double t = ThreadSeconds() - t0;
        if (!painted) {
            state.SkipWithError("the plots were not repainted");
            break;
        }
        state.SetIterationTime(t);
        steps.push_back(t);
    }
    if (!steps.empty()) {
        auto mid = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
        std::nth_element(steps.begin(), mid, steps.end());
        state.counters["median_ms"] = *mid * 1000;
    }
}

#define TRANSITION(name, box, from, to)                                  \
    BENCHMARK_CAPTURE(BM_Transition, name, box, from, to, false)         \
        ->UseManualTime()                                                \
        ->Repetitions(5)                                                 \
        ->ReportAggregatesOnly(true)                                     \
        ->Unit(benchmark::kMillisecond);                                 \
    BENCHMARK_CAPTURE(BM_Transition, name##_scurve, box, from, to, true) \
        ->UseManualTime()                                                \
        ->Repetitions(5)                                                 \
        ->ReportAggregatesOnly(true)                                     \
        ->Unit(benchmark::kMillisecond)

// Typing 6000 over 5000: valid -> empty -> 6 -> 60 -> 600 -> 6000.
TRANSITION(top_valid_to_empty, "txtTopRate", "5000", "");
TRANSITION(top_empty_to_invalid, "txtTopRate", "", "6");
TRANSITION(top_invalid_to_invalid, "txtTopRate", "60", "600");
TRANSITION(top_invalid_to_valid, "txtTopRate", "600", "6000");
TRANSITION(top_empty_to_valid, "txtTopRate", "", "6000");
TRANSITION(top_valid_to_valid, "txtTopRate", "4000", "8000");
// The travel: emptied, typed again, and a triangle against a trapezoid.
TRANSITION(travel_valid_to_empty, "txtTravel", "12", "");
TRANSITION(travel_empty_to_valid, "txtTravel", "", "12");
TRANSITION(travel_triangle_to_long, "txtTravel", "12", "5000");
// A ramp out of range and back.
TRANSITION(accel_valid_to_invalid, "txtAccel", "2000", "1");
TRANSITION(accel_invalid_to_valid, "txtAccel", "1", "2000");

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
