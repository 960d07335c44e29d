// The graph program's object as the tool sees it: a handful of members,
// each call reporting how it failed. The program itself (zivlo) is a D-Bus
// session service; the D-Bus client lives in dbus_graph_object.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/operator.h"

namespace lintor {

// The graph program's address on the session bus.
inline constexpr std::string_view kGraphBusName = "jp.korima.Zivlo";
inline constexpr std::string_view kGraphObjectPath = "/Zivlo";
inline constexpr std::string_view kGraphInterface = "jp.korima.Zivlo.Graph";
// The name the program goes by in the tool's messages.
inline constexpr std::string_view kGraphProgramName = "ZIVLO.EXE";

// Where a window stands on the screen: its frame, in pixels.
struct GraphPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const GraphPlace&) const = default;
};

enum class GraphError {
    None,
    // The object is not there when it is used: no object was made, or the
    // server answers that the object path does not exist.
    NotLoaded,
    // The program cannot be started as a service (no .service file, it
    // exits at once, no bus) or its object lacks the expected interface.
    NotRegistered,
    // The program's executable file is missing.
    NotFound,
    // A member call failed because the server that made the object has gone.
    ServerUnavailable,
    // Anything else (time-out, malformed reply, ...).
    Other,
};

// A short English name for logs and test output ("NotFound", ...).
std::string_view GraphErrorName(GraphError e);

// One object of the graph program (gobjGraph). All calls are blocking and
// return GraphError::None on success.
class GraphObject {
public:
    virtual ~GraphObject() = default;

    // Status: written as a 16-bit value, read as a 32-bit value.
    // 0 = not finished, > 0 = finished with a result, < 0 = cancelled.
    virtual GraphError GetStatus(int32_t& status) = 0;
    virtual GraphError SetStatus(int16_t status) = 0;
    // Command1..Command4 (index 1..4): the command texts of the motion made.
    virtual GraphError GetCommand(int index, std::string& text) = 0;
    // The program takes its parameters from the shared block.
    virtual GraphError LoadParams() = 0;
    // The program shows its editing window (returns at once).
    virtual GraphError ShowGraph() = 0;
    // The program forgets the current exchange.
    virtual GraphError ResetGraph() = 0;
    // The event the exchange is for (0: none selected), where the event
    // list stands and the settings' step mode (full or half step), so that
    // the program names the event in its title, opens beside the list and
    // works out the travel unit from the mechanics. Not a member every
    // graph program has: the default does nothing.
    virtual GraphError SetEvent(int eventNo, const std::optional<GraphPlace>& eventList,
                                bool fullStep) {
        (void)eventNo;
        (void)eventList;
        (void)fullStep;
        return GraphError::None;
    }
};

// Makes graph objects: at start-up and again after the server has gone.
class GraphObjectFactory {
public:
    virtual ~GraphObjectFactory() = default;
    // A new object, or nullptr with error set to NotFound, NotRegistered,
    // NotLoaded or Other.
    virtual std::unique_ptr<GraphObject> Create(GraphError& error) = 0;
};

// gobjGraph with the factory that re-creates it.
class GraphLink {
public:
    explicit GraphLink(GraphObjectFactory& factory) : factory_(factory) {}

    // Creates the object (replacing any earlier one). On failure the link
    // holds no object.
    GraphError Create();
    // Releases the object (gobjGraph becomes empty).
    void Release() { object_.reset(); }
    bool HasObject() const { return object_ != nullptr; }

    // Member calls on the current object; NotLoaded when there is none.
    GraphError GetStatus(int32_t& status);
    GraphError SetStatus(int16_t status);
    GraphError GetCommand(int index, std::string& text);
    GraphError LoadParams();
    GraphError ShowGraph();
    GraphError ResetGraph();
    GraphError SetEvent(int eventNo, const std::optional<GraphPlace>& eventList, bool fullStep);

    GraphObject* object() { return object_.get(); }

private:
    GraphObjectFactory& factory_;
    std::unique_ptr<GraphObject> object_;
};

// The message that ends start-up for a failure of creating the graph
// object or of its first ResetGraph: NotLoaded, NotRegistered and NotFound
// each have one (OK button, program title as caption). Any other kind has
// none: start-up goes on.
std::optional<Message> GraphStartupMessage(GraphError e);

// Shown when an exchange with the graph program fails while polling.
inline constexpr std::string_view kGraphUnavailableText = "グラフプログラムは使用できません。";

}  // namespace lintor
