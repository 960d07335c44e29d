// Opening the event editor on an event, as a double click on its row does:
// from the double click on the grid to the editor shown and painted (with
// the command builder beside it), offscreen. "Reopen" is the usual case
// (the editor was loaded at start-up and hidden); "FreshWindow" builds the
// editor first, as after it was closed with its close box.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTableWidget>

#include "support/ui_harness.h"

using namespace lintor;

namespace {

struct Program {
    test::ShellHarness h;
    Program() {
        h.registerWindows = RegisterWindows;
        h.start();
        h.shell->regist()->show();
        h.shell->state.gtypEvents[3].Commands = {"0882001F4000002710", "0486003E80", "", ""};
        h.shell->regist()->ReadEvent(3);
        QApplication::processEvents();
    }
    void doubleClick(int row) {
        QTableWidget* grid = h.shell->regist()->grid();
        QWidget* vp = grid->viewport();
        const QPoint p = grid->visualItemRect(grid->item(row - 1, 0)).center();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                               QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool release = t == QEvent::MouseButtonRelease;
            QMouseEvent e(t, p, vp->mapToGlobal(p), Qt::LeftButton,
                          release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        }
    }
    QWidget* editor() {
        EventEditorWindow* ed = h.shell->windows().frmEvents.loaded();
        return ed ? ed->widget() : nullptr;
    }
};

void open(benchmark::State& state, bool fresh) {
    Program program;
    for (auto _ : state) {
        state.PauseTiming();
        if (QWidget* w = program.editor()) {
            if (fresh) {
                w->close();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                w->hide();
            }
        }
        QApplication::processEvents();
        state.ResumeTiming();

        program.doubleClick(3);
        QApplication::processEvents();  // expose and paint
        QWidget* w = program.editor();
        if (!w || !w->isVisible()) state.SkipWithError("the editor did not open");
    }
}

void BM_EditorReopen(benchmark::State& state) {
    open(state, false);
}
void BM_EditorFreshWindow(benchmark::State& state) {
    open(state, true);
}

}  // namespace

BENCHMARK(BM_EditorReopen)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_EditorFreshWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The offscreen platform cannot raise windows; say nothing about it.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
