/*
 * Runs one exchange of an event with the graph program. Start fills the shared block and drives
 * the object through Status 0, SetEvent, LoadParams and ShowGraph. The window then calls Tick
 * while timerEnabled() is true, until Status turns non-zero. At that point the commands and the
 * block are read back into the selected event, and ResetGraph closes the exchange. Fail stops
 * polling and shows kGraphUnavailableText.
 */
#include "graph/graph_exchange.h"

#include "graph/motion_block.h"

namespace lintor {

void GraphExchange::WriteGlobalMemory(int n) {
    if (!block_.IsMapped()) return;
    // Out of range, including 0 for no selection, the block gets default parameters and a move
    // unit of 1.
    if (n < 1 || n > MaxEventNo) {
        gtypGraph.Params = GraphParams::Defaults();
        gtypGraph.MoveUnit = 1;
    } else {
        gtypGraph.Params = state_.gtypEvents[n].Graph;
        auto& real = gtypGraph.Params.RealParams;
        // Entries 2 and 3 below 1 become 32 and 64, in the copy only.
        if (real[2] < 1) real[2] = 32.0;
        if (real[3] < 1) real[3] = 64.0;
        gtypGraph.MoveUnit = state_.gtypConfig.MoveUnit;
        const EventRecord& ev = state_.gtypEvents[n];
        // The design is derived from the first two commands only when LoadMotion gives false and
        // commands 3 and 4 are empty; if MotionFromCommands yields nothing, the stored parameters
        // go unchanged.
        if (!LoadMotion(gtypGraph.Params, gtypGraph.MoveUnit) && ev.Commands[2].empty() &&
            ev.Commands[3].empty()) {
            const bool absolute = (ev.Flags & EventFlags::PositionAbsolute) != 0;
            if (const auto d = MotionFromCommands(ev.Commands[0], ev.Commands[1], absolute,
                                                  gtypGraph.MoveUnit))
                gtypGraph.Params = StoreMotion(*d, gtypGraph.Params);
        }
    }
    block_.Write(gtypGraph);
}

void GraphExchange::ReadGlobalMemory() {
    if (!block_.IsMapped()) return;
    gtypGraph = block_.Read();
}

void GraphExchange::Fail() {
    timer_ = false;
    op_.Show(Info(std::string(kGraphUnavailableText)));
}

bool GraphExchange::StartStep(const std::function<GraphError()>& call) {
    GraphError e = call();
    // Any result other than ServerUnavailable lets Start continue; a retry that fails in any way
    // abandons the exchange.
    if (e != GraphError::ServerUnavailable) return true;  // done, or skipped
    // The graph program has gone: make a new object and try once more.
    if (link_.Create() != GraphError::None || call() != GraphError::None) {
        Fail();
        return false;
    }
    return true;
}

void GraphExchange::Start(int eventNo) {
    WriteGlobalMemory(eventNo);
    if (!StartStep([this] { return link_.SetStatus(0); })) return;
    timer_ = true;
    // Only for the title and the place of the window: never fails the exchange.
    link_.SetEvent(eventNo >= 1 && eventNo <= MaxEventNo ? eventNo : 0,
                   eventListPlace ? eventListPlace() : std::nullopt,
                   state_.gtypConfig.FullStep != 0);
    if (!StartStep([this] { return link_.LoadParams(); })) return;
    StartStep([this] { return link_.ShowGraph(); });
}

void GraphExchange::Tick(int selectedEventNo) {
    // The timer is switched off on entry and back on only while Status is 0, so a result, a cancel
    // (negative) or a failure each end the polling.
    timer_ = false;
    int32_t status = 0;
    if (link_.GetStatus(status) != GraphError::None) return Fail();
    if (status == 0) {
        timer_ = true;
        return;
    }
    if (status > 0) {
        // Everything is fetched before the event is touched, so that a
        // failure part-way leaves it as it was.
        std::array<std::string, 4> commands;
        for (int i = 0; i < 4; ++i)
            if (link_.GetCommand(i + 1, commands[static_cast<std::size_t>(i)]) != GraphError::None)
                return Fail();
        ReadGlobalMemory();
        const int row = selectedEventNo;
        if (row >= 1 && row <= MaxEventNo) {
            EventRecord& ev = state_.gtypEvents[row];
            ev.Category = static_cast<uint8_t>(EventCategory::Issue);
            ev.NextEvent = 0;
            // A motion designed as an absolute target runs as one.
            ev.Flags = EventFlags::OverrideRelative;
            if (IsAbsoluteMotion(gtypGraph.Params)) ev.Flags |= EventFlags::PositionAbsolute;
            ev.Parameter = 0;
            ev.Commands = commands;
            ev.Graph = gtypGraph.Params;
            if (onEventChanged) onEventChanged(row);
            state_.gblnIsDataChanged = true;
        }
    }
    // Reached for a stored result and for a cancel alike.
    if (link_.ResetGraph() != GraphError::None) Fail();
}

GraphError GraphExchange::Abandon() {
    timer_ = false;
    return link_.ResetGraph();
}

}  // namespace lintor
