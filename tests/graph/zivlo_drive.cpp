// The tool's side of one simple motion registration against the real graph
// program on the session bus, for the end-to-end run (zivlo_e2e.sh) and the
// start-up benchmark. It prepares event 5 as a graph event holding a
// designed motion, starts the exchange and reports how long the designer
// took to come up; then it polls every 50 ms as tmrGraph does until the
// person at the designer presses OK (or cancels), and checks the event.
//
//   zivlo_drive [--block NAME | --uid N] [--event N] [--travel R] [--timeout-ms N] [--start-only]
//     --block NAME   the shared block (the graph program is started with it)
//     --uid N        no --block: this session's block for user N (standing in
//                    for another user on the same machine); the graph program
//                    is told the name
//     --event N      the event to design (default 5); --travel R its travel in
//                    revolutions (default 60)
//     --start-only   start, report the time, ResetGraph and end
//   exit status: 0 the event holds the designed motion; 1 otherwise
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <string>

#include "graph/dbus_graph_object.h"
#include "graph/graph_exchange.h"
#include "graph/shared_block.h"
#include "zivlo/motion_design.h"

namespace {

class PrintOperator : public lintor::Operator {
public:
    lintor::Answer Show(const lintor::Message& m) override {
        std::printf("message: %s\n", m.text.c_str());
        ++messages;
        return lintor::Answer::Ok;
    }
    void ProgressSetValue(float) override {}
    void ProgressShow() override {}
    void ProgressHide() override {}
    int messages = 0;
};

// The motion the event holds before the exchange.
lintor::MotionDesign Designed(double travel) {
    lintor::MotionDesign d;
    d.curve = lintor::MotionCurve::SCurve;
    d.separateTables = true;
    d.startRate = 1000;
    d.topRate = 8000;
    d.stopRate = 500;
    d.accelPulses = 3000;
    d.decelPulses = 5000;
    d.ccw = true;
    d.travelAmount = travel;  // revolutions
    d.moveUnit = 0x1000 | 200;
    return d;
}

int Fail(const char* what) {
    std::printf("FAILED: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::string blockName;
    uint32_t uid = ::getuid();
    int eventNo = 5;
    double travel = 60;
    int timeoutMs = 60000;
    bool startOnly = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--block" && i + 1 < args.size())
            blockName = args[++i].toStdString();
        else if (args[i] == "--uid" && i + 1 < args.size())
            uid = args[++i].toUInt();
        else if (args[i] == "--event" && i + 1 < args.size())
            eventNo = args[++i].toInt();
        else if (args[i] == "--travel" && i + 1 < args.size())
            travel = args[++i].toDouble();
        else if (args[i] == "--timeout-ms" && i + 1 < args.size())
            timeoutMs = args[++i].toInt();
        else if (args[i] == "--start-only")
            startOnly = true;
    }

    lintor::DBusGraphObjectFactory factory;
    if (blockName.empty()) {
        blockName = lintor::SessionBlockNameOn(QDBusConnection::sessionBus(), uid);
        factory.blockName = blockName;
    }
    std::printf("block %s\n", blockName.c_str());
    lintor::SharedBlock block(blockName);
    if (!block.Create() || !block.Map()) return Fail("shared block");
    lintor::AppState state;
    const lintor::MotionDesign design = Designed(travel);
    state.gtypConfig.MoveUnit = static_cast<int16_t>(design.moveUnit);
    lintor::EventRecord& ev = state.gtypEvents[eventNo];
    ev.Comment = "e2e";
    ev.Graph = lintor::StoreMotion(design, lintor::GraphParams::Defaults());
    state.gintSelectedRow = eventNo;

    lintor::GraphLink link(factory);
    PrintOperator op;
    lintor::GraphExchange ex(state, link, block, op);

    QElapsedTimer clock;
    clock.start();
    if (link.Create() != lintor::GraphError::None) return Fail("graph object");
    const qint64 created = clock.elapsed();
    ex.Start(state.gintSelectedRow);
    const qint64 shown = clock.elapsed();
    std::printf("activation %lld ms, designer shown %lld ms after activation began\n",
                static_cast<long long>(created), static_cast<long long>(shown));
    std::fflush(stdout);
    if (!ex.timerEnabled() || op.messages) return Fail("start");
    if (startOnly) {
        link.ResetGraph();
        return 0;
    }

    std::printf("READY\n");
    std::fflush(stdout);
    QElapsedTimer waited;
    waited.start();
    while (ex.timerEnabled()) {
        if (waited.elapsed() > timeoutMs) return Fail("no result in time");
        QThread::msleep(lintor::GraphExchange::kTimerIntervalMs);
        ex.Tick(state.gintSelectedRow);
    }
    if (op.messages) return Fail("exchange");
    if (!state.gblnIsDataChanged) return Fail("no result (cancelled?)");

    const auto cmds = lintor::BuildMotionCommands(design);
    std::printf("Command1 %s\nCommand2 %s\n", ev.Commands[0].c_str(), ev.Commands[1].c_str());
    if (!cmds || ev.Commands[0] != cmds->initial || ev.Commands[1] != cmds->move ||
        !ev.Commands[2].empty() || !ev.Commands[3].empty())
        return Fail("commands");
    if (ev.Category != 0 || ev.Flags != lintor::EventFlags::OverrideRelative || ev.Comment != "e2e")
        return Fail("event fields");
    if (!ev.isGraphEvent() || lintor::LoadMotion(ev.Graph, design.moveUnit) != design)
        return Fail("design kept in the block");
    std::printf("OK: event %d holds the designed motion\n", eventNo);
    return 0;
}
