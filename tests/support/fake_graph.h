// A scripted graph object and an in-memory shared block for exchange tests.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph/graph_object.h"
#include "graph/shared_block.h"

namespace lintor::test {

// What every fake object of one factory records and answers.
struct FakeGraphScript {
    std::vector<std::string> calls;  // "#<object> <member>", e.g. "#1 SetStatus 0"
    // Failures by member name ("GetStatus", "Command2", "LoadParams", ...),
    // consumed one per call; a member without an entry succeeds.
    std::map<std::string, std::deque<GraphError>> failures;
    std::deque<int32_t> statuses;  // answers to GetStatus; 0 when empty
    std::array<std::string, 4> commands;
    // Results of Create, consumed in order; None when empty.
    std::deque<GraphError> createResults;
    int created = 0;
    // SetEvent calls (kept apart from calls: not a member of every program).
    std::vector<std::pair<int, std::optional<GraphPlace>>> events;
    bool fullStep = false;  // as the last SetEvent gave it
};

class FakeGraphObject : public GraphObject {
public:
    FakeGraphObject(FakeGraphScript& s, int id) : s_(s), id_(id) {}
    GraphError GetStatus(int32_t& status) override {
        if (auto e = call("GetStatus"); e != GraphError::None) return e;
        status = 0;
        if (!s_.statuses.empty()) {
            status = s_.statuses.front();
            s_.statuses.pop_front();
        }
        return GraphError::None;
    }
    GraphError SetStatus(int16_t status) override {
        return call("SetStatus", " " + std::to_string(status));
    }
    GraphError GetCommand(int index, std::string& text) override {
        const std::string name = "Command" + std::to_string(index);
        if (auto e = call(name); e != GraphError::None) return e;
        text = s_.commands.at(static_cast<std::size_t>(index - 1));
        return GraphError::None;
    }
    GraphError LoadParams() override { return call("LoadParams"); }
    GraphError ShowGraph() override { return call("ShowGraph"); }
    GraphError ResetGraph() override { return call("ResetGraph"); }
    GraphError SetEvent(int eventNo, const std::optional<GraphPlace>& list,
                        bool fullStep) override {
        s_.events.emplace_back(eventNo, list);
        s_.fullStep = fullStep;
        return GraphError::None;
    }

private:
    GraphError call(const std::string& member, const std::string& arg = "") {
        s_.calls.push_back("#" + std::to_string(id_) + " " + member + arg);
        auto it = s_.failures.find(member);
        if (it == s_.failures.end() || it->second.empty()) return GraphError::None;
        GraphError e = it->second.front();
        it->second.pop_front();
        return e;
    }
    FakeGraphScript& s_;
    int id_;
};

class FakeGraphFactory : public GraphObjectFactory {
public:
    explicit FakeGraphFactory(FakeGraphScript& s) : s_(s) {}
    std::unique_ptr<GraphObject> Create(GraphError& error) override {
        error = GraphError::None;
        if (!s_.createResults.empty()) {
            error = s_.createResults.front();
            s_.createResults.pop_front();
        }
        s_.calls.push_back("create" + std::string(error == GraphError::None ? "" : " failed"));
        if (error != GraphError::None) return nullptr;
        return std::make_unique<FakeGraphObject>(s_, ++s_.created);
    }

private:
    FakeGraphScript& s_;
};

class MemoryBlock : public GraphBlock {
public:
    bool mapped = true;
    std::array<uint8_t, kGraphShareSize> bytes{};
    int writes = 0;

    bool IsMapped() const override { return mapped; }
    void Write(const GraphShare& share) override {
        bytes = share.Pack();
        ++writes;
    }
    GraphShare Read() const override { return GraphShare::Unpack(bytes.data()); }
};

}  // namespace lintor::test
