// Simple motion registration: the exchange of one event with the graph
// program through the shared block and the graph object (frmRegist's
// WriteGlobalMemory, ReadGlobalMemory, the cmdGraph click and the
// tmrGraph tick). The window owns the real timer and follows
// timerEnabled() after every call.
#pragma once

#include <functional>
#include <optional>

#include "base/operator.h"
#include "graph/graph_object.h"
#include "graph/shared_block.h"
#include "model/app_state.h"
#include "model/graph_params.h"

namespace lintor {

class GraphExchange {
public:
    GraphExchange(AppState& state, GraphLink& link, GraphBlock& block, Operator& op)
        : state_(state), link_(link), block_(block), op_(op) {}

    // gtypGraph: the working copy of the shared block.
    GraphShare gtypGraph;

    // Fills gtypGraph for event n (defaults when n is not 1..62) and copies
    // it into the block. Does nothing without a view. An event not designed
    // by the graph program whose first two commands are an initial setting
    // and an accelerating move (and no others; an event acquired from the
    // device, say) is sent as the design those commands stand for; the
    // event itself is not changed.
    void WriteGlobalMemory(int n);
    // Copies the block into gtypGraph. Does nothing without a view.
    void ReadGlobalMemory();

    // Click of cmdGraph for the selected event (gintSelectedRow, 0 when
    // none): writes its block, sets Status 0, enables the timer, tells the
    // program the event and where the event list stands (a failure there
    // changes nothing), LoadParams, ShowGraph. A call that finds the server gone
    // re-creates the object and is tried once more; other failures skip
    // their step. If the retry fails too the exchange is abandoned with
    // kGraphUnavailableText.
    void Start(int eventNo);
    // One tick of tmrGraph (every 50 ms while timerEnabled()). A result
    // goes into selectedEventNo, the event selected when it arrives
    // (nothing is stored when that is not 1..62).
    void Tick(int selectedEventNo);
    // Abandons an open exchange (main window minimised, mode change):
    // timer off, ResetGraph. Returns ResetGraph's result.
    GraphError Abandon();

    // tmrGraph.Enabled.
    bool timerEnabled() const { return timer_; }
    static constexpr int kTimerIntervalMs = 50;

    // Where the event list stands (the window fills it in): the graph
    // program opens beside it. Empty or nullopt: not known.
    std::function<std::optional<GraphPlace>()> eventListPlace;

    // Called with the event number after a result was stored in it, so that
    // the window renders its grid row again.
    std::function<void(int eventNo)> onEventChanged;

private:
    // Runs one member call of Start with the once-retry; false when the
    // exchange was abandoned.
    bool StartStep(const std::function<GraphError()>& call);
    void Fail();

    AppState& state_;
    GraphLink& link_;
    GraphBlock& block_;
    Operator& op_;
    bool timer_ = false;
};

}  // namespace lintor
