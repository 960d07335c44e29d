/*
 * Tests GraphExchange and GraphLink against fakes. FakeGraphScript logs each member call as
 * "#<object number> <member>", returns scripted statuses, commands and per-member failure lists,
 * and counts creates. MemoryBlock holds the shared bytes in memory and counts writes. The tests
 * cover how an event is packed into the block, the Start sequence with its single recreate on
 * ServerUnavailable, and the Tick outcomes for statuses 0, 1 and -1. They also cover failure
 * messages, GraphLink without an object, and the startup message texts.
 */
#include "graph/graph_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graph/graph_object.h"
#include "support/fake_graph.h"
#include "support/fake_operator.h"
#include "zivlo/motion_design.h"

namespace lintor {
namespace {

using test::FakeGraphFactory;
using test::FakeGraphScript;
using test::FakeOperator;
using test::MemoryBlock;
using Calls = std::vector<std::string>;

class GraphExchangeTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so script, factory and link exist before ex takes
    // its references. The object is created here and the log is cleared, so each test's calls
    // start at "#1" with no "create".
    GraphExchangeTest() : factory(script), link(factory), ex(state, link, block, op) {
        EXPECT_EQ(link.Create(), GraphError::None);
        script.calls.clear();
        // Collects every row the exchange reports as changed.
        ex.onEventChanged = [this](int n) { changedRows.push_back(n); };
    }
    // Decodes the bytes the exchange last packed into the block.
    GraphShare sent() const { return GraphShare::Unpack(block.bytes.data()); }

    FakeGraphScript script;
    FakeGraphFactory factory;
    GraphLink link;
    AppState state;
    MemoryBlock block;
    FakeOperator op;
    GraphExchange ex;
    std::vector<int> changedRows;
};

TEST_F(GraphExchangeTest, WriteGlobalMemorySendsTheEventOrTheDefaults) {
    state.gtypConfig.MoveUnit = 4296;
    EventRecord& ev = state.gtypEvents[7];
    ev.Graph = GraphParams::EditorDefaults();  // 1, 1, 0, 0 as the editor stores it
    ev.Graph.IntParams[3] = -5;

    // The event's params go out with its real slots 2 and 3 replaced by 32 and 64, because they
    // hold 0, along with the configured MoveUnit.
    ex.WriteGlobalMemory(7);
    GraphShare s = sent();
    EXPECT_EQ(s.Params.RealParams, (std::array<double, 4>{1.0, 1.0, 32.0, 64.0}));
    EXPECT_EQ(s.Params.IntParams[3], -5);
    EXPECT_EQ(s.MoveUnit, 4296);
    // 4296 is 0x10C8, so the raw bytes show MoveUnit at offset 144, low byte first.
    EXPECT_EQ(block.bytes[144], 0xC8);
    EXPECT_EQ(block.bytes[145], 0x10);
    EXPECT_EQ(ev.Graph.RealParams[2], 0.0) << "the event itself keeps its values";
    // The exchange keeps a copy of exactly what it sent.
    EXPECT_EQ(ex.gtypGraph, s);

    // Only values below 1 are replaced.
    ev.Graph.RealParams = {0.5, 0.25, 0.99, 1.0};
    // 0.5 and 0.25 stay, so only the third and fourth slots are checked. There 0.99 becomes 32
    // while 1.0 is kept.
    ex.WriteGlobalMemory(7);
    EXPECT_EQ(sent().Params.RealParams, (std::array<double, 4>{0.5, 0.25, 32.0, 1.0}));

    // Rows 0, -1 and 63 send the plain defaults with MoveUnit 1, not the event and config. The
    // 0xAA fill shows the whole block was overwritten.
    for (int n : {0, -1, 63}) {
        block.bytes.fill(0xAA);
        ex.WriteGlobalMemory(n);
        EXPECT_EQ(sent().Params, GraphParams::Defaults()) << n;
        EXPECT_EQ(sent().MoveUnit, 1) << n;
    }
}

TEST_F(GraphExchangeTest, WithoutAViewNothingIsWrittenOrRead) {
    // With no mapped view, neither call touches the block, and the read leaves gtypGraph as it
    // was.
    block.mapped = false;
    ex.gtypGraph.MoveUnit = 77;
    ex.WriteGlobalMemory(0);
    ex.ReadGlobalMemory();
    EXPECT_EQ(block.writes, 0);
    EXPECT_EQ(ex.gtypGraph.MoveUnit, 77);
}

TEST_F(GraphExchangeTest, AnAcquiredEventIsSentAsTheDesignItsCommandsStandFor) {
    constexpr int32_t kRev200 = 0x1000 | 200;
    // The same value is the configured MoveUnit and the unit argument of the motion helpers, so
    // packing and LoadMotion agree.
    state.gtypConfig.MoveUnit = static_cast<int16_t>(kRev200);
    MotionDesign d = DefaultMotion(kRev200);
    d.curve = MotionCurve::SCurve;
    d.absolute = true;
    d.travelAmount = -7.5;
    const auto cmds = BuildMotionCommands(d);
    ASSERT_TRUE(cmds.has_value());
    // As acquiring makes it: an ordinary event, the block 1, 1, 32, 64.
    EventRecord& ev = state.gtypEvents[4];
    // Two design commands, two empty ones and both flags, as an acquired event holds them.
    ev.Commands = {cmds->initial, cmds->move, "", ""};
    ev.Flags = EventFlags::OverrideRelative | EventFlags::PositionAbsolute;
    ev.Graph = GraphParams::Defaults();
    const EventRecord before = ev;
    // The exchange recognises the command pair and sends the matching design as params. It changes
    // only the sent copy.
    ex.WriteGlobalMemory(4);
    EXPECT_EQ(LoadMotion(sent().Params, kRev200), d);
    EXPECT_EQ(sent().Params.RealParams[3], 64.0) << "the rest as it came";
    EXPECT_EQ(ev.Graph, before.Graph) << "the event itself is not changed";

    // Anything else goes as it is: other commands, a third command, or a
    // design of its own.
    for (int variant : {0, 1, 2}) {
        // Each variant starts from the acquired event and breaks one condition. The event's params
        // must then go out unchanged.
        ev = before;
        if (variant == 0) ev.Commands[1] = "0280";
        if (variant == 1) ev.Commands[2] = "0280";
        if (variant == 2) ev.Graph = StoreMotion(DefaultMotion(kRev200), GraphParams::Defaults());
        ex.WriteGlobalMemory(4);
        EXPECT_EQ(sent().Params, ev.Graph) << variant;
    }
}

TEST_F(GraphExchangeTest, StartTellsTheProgramTheEventAndWhereTheListStands) {
    // eventListPlace reports where the list stands. Without it, SetEvent gets no place.
    ex.eventListPlace = [] { return std::optional<GraphPlace>(GraphPlace{10, 20, 300, 400}); };
    // A non-zero FullStep, here -1, turns fullStep on.
    state.gtypConfig.FullStep = -1;
    ex.Start(9);
    EXPECT_TRUE(script.fullStep);
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].first, 9);
    EXPECT_EQ(script.events[0].second, (GraphPlace{10, 20, 300, 400}));
    ex.eventListPlace = nullptr;
    state.gtypConfig.FullStep = 0;
    ex.Start(0);
    EXPECT_FALSE(script.fullStep);
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[1].first, 0);
    EXPECT_EQ(script.events[1].second, std::nullopt);
}

TEST_F(GraphExchangeTest, StartWritesTheSelectedEventThenCallsTheMembersInOrder) {
    state.gintSelectedRow = 0;
    state.gtypConfig.MoveUnit = 4296;
    ex.Start(state.gintSelectedRow);
    // Exactly this order on object #1, after exactly one block write.
    EXPECT_EQ(script.calls, (Calls{"#1 SetStatus 0", "#1 LoadParams", "#1 ShowGraph"}));
    EXPECT_EQ(block.writes, 1);
    // Row 0 has no event, so MoveUnit 1 is sent despite the configured 4296.
    EXPECT_EQ(sent().MoveUnit, 1);
    EXPECT_TRUE(ex.timerEnabled());
    EXPECT_TRUE(op.messages.empty());
}

TEST_F(GraphExchangeTest, StartRecreatesTheObjectOnceWhenTheServerHasGone) {
    struct Case {
        const char* member;
        Calls expected;
    };
    const Case cases[] = {
        {"SetStatus",
         {"#1 SetStatus 0", "create", "#2 SetStatus 0", "#2 LoadParams", "#2 ShowGraph"}},
        {"LoadParams",
         {"#1 SetStatus 0", "#1 LoadParams", "create", "#2 LoadParams", "#2 ShowGraph"}},
        {"ShowGraph",
         {"#1 SetStatus 0", "#1 LoadParams", "#1 ShowGraph", "create", "#2 ShowGraph"}},
    };
    for (const auto& c : cases) {
        script = {};
        ASSERT_EQ(link.Create(), GraphError::None);
        script.calls.clear();
        // created is set to 1 so that the recreated object shows as #2 in every case.
        script.created = 1;
        // One ServerUnavailable on the named member makes Start create a new object and repeat
        // that member on it. It then goes on with the later steps, and earlier steps are not run
        // again.
        script.failures[c.member] = {GraphError::ServerUnavailable};
        ex.Start(state.gintSelectedRow);
        EXPECT_EQ(script.calls, c.expected) << c.member;
        EXPECT_TRUE(ex.timerEnabled()) << c.member;
        EXPECT_TRUE(op.messages.empty()) << c.member;
    }
}

TEST_F(GraphExchangeTest, StartSkipsAStepThatFailsOtherwise) {
    // Errors other than ServerUnavailable neither stop Start nor recreate the object. Each step
    // runs once and the timer still starts.
    script.failures["LoadParams"] = {GraphError::Other};
    script.failures["SetStatus"] = {GraphError::NotRegistered};
    ex.Start(state.gintSelectedRow);
    EXPECT_EQ(script.calls, (Calls{"#1 SetStatus 0", "#1 LoadParams", "#1 ShowGraph"}));
    EXPECT_TRUE(ex.timerEnabled());
    EXPECT_TRUE(op.messages.empty());
}

TEST_F(GraphExchangeTest, StartGivesUpWhenTheRetryFailsOrNoObjectCanBeMade) {
    // The retry on the new object fails as well.
    script.failures["LoadParams"] = {GraphError::ServerUnavailable, GraphError::ServerUnavailable};
    ex.Start(state.gintSelectedRow);
    EXPECT_EQ(script.calls, (Calls{"#1 SetStatus 0", "#1 LoadParams", "create", "#2 LoadParams"}));
    EXPECT_FALSE(ex.timerEnabled());
    EXPECT_EQ(op.texts(), (std::vector<std::string>{"グラフプログラムは使用できません。"}));

    // The graph program cannot be started again.
    script.calls.clear();
    op.messages.clear();
    // #2 is still current. Its SetStatus fails and the create then fails with NotFound. Start
    // shows the same unavailable text, not the NotFound startup text, and the link keeps no
    // object.
    script.failures["SetStatus"] = {GraphError::ServerUnavailable};
    script.createResults = {GraphError::NotFound};
    ex.Start(state.gintSelectedRow);
    EXPECT_EQ(script.calls, (Calls{"#2 SetStatus 0", "create failed"}));
    EXPECT_FALSE(ex.timerEnabled());
    EXPECT_EQ(op.texts(), (std::vector<std::string>{"グラフプログラムは使用できません。"}));
    EXPECT_FALSE(link.HasObject());
}

TEST_F(GraphExchangeTest, TickKeepsPollingWhileStatusIsZero) {
    ex.Start(state.gintSelectedRow);
    script.calls.clear();
    // Status 0 means the program is still open: one GetStatus and nothing more.
    script.statuses = {0};
    ex.Tick(state.gintSelectedRow);
    EXPECT_TRUE(ex.timerEnabled());
    EXPECT_EQ(script.calls, (Calls{"#1 GetStatus"}));
    EXPECT_FALSE(state.gblnIsDataChanged);
}

TEST_F(GraphExchangeTest, AResultReplacesTheSelectedEventButNotItsComment) {
    // Every field but Comment holds a value that taking a result must clear.
    EventRecord& ev = state.gtypEvents[12];
    ev.Category = 3;
    ev.Flags = 0x0E;
    ev.NextEvent = 9;
    ev.Parameter = 1234;
    ev.Commands = {"0201", "0302", "0403", "0504"};
    ev.Comment = "keep me";
    // Start gets row 5 but Tick gets row 12. The result lands on the row passed to Tick, and row 5
    // stays empty.
    state.gintSelectedRow = 5;
    ex.Start(state.gintSelectedRow);
    state.gintSelectedRow = 12;  // the selection moved while the exchange was open

    GraphShare result;
    result.Params.IntParams[25] = 1;
    result.Params.IntParams[0] = 0x7FFFFFFF;
    // Extreme values and the 0.0 are checked against ev.Graph below, so the result is copied as it
    // is, with no default substitution on the way back.
    result.Params.RealParams = {2.5, -1.0, 0.0, 1e300};
    result.MoveUnit = 99;
    block.bytes = result.Pack();
    // Commands are read per slot, and empty ones stay empty.
    script.commands = {"0A0B", "", "0C0D0E", ""};
    script.statuses = {1};
    script.calls.clear();
    ex.Tick(state.gintSelectedRow);

    // Category, NextEvent and Parameter go to 0, and Flags to OverrideRelative alone.
    EXPECT_EQ(ev.Category, 0);
    EXPECT_EQ(ev.Flags, EventFlags::OverrideRelative);
    EXPECT_EQ(ev.NextEvent, 0);
    EXPECT_EQ(ev.Parameter, 0);
    EXPECT_EQ(ev.Commands, (std::array<std::string, 4>{"0A0B", "", "0C0D0E", ""}));
    EXPECT_EQ(ev.Comment, "keep me");
    EXPECT_EQ(ev.Graph, result.Params);
    EXPECT_TRUE(ev.isGraphEvent());
    EXPECT_EQ(ex.gtypGraph, result);
    EXPECT_TRUE(state.gblnIsDataChanged);
    // onEventChanged fires once, with the row the result went to.
    EXPECT_EQ(changedRows, (std::vector<int>{12}));
    EXPECT_FALSE(ex.timerEnabled());
    // After taking the result, the exchange calls ResetGraph last.
    EXPECT_EQ(script.calls.back(), "#1 ResetGraph");
    EXPECT_EQ(state.gtypEvents[5], EventRecord{});
}

TEST_F(GraphExchangeTest, AResultGoesToTheEventNumberGivenWhenItArrives) {
    ex.Start(5);
    // Row 5 is an accepted row, so the configured MoveUnit goes out, unlike for row 0.
    EXPECT_EQ(sent().MoveUnit, state.gtypConfig.MoveUnit);
    script.statuses = {1};
    script.commands = {"0201", "", "", ""};
    state.gintSelectedRow = 40;  // the core does not read the selection itself
    // Tick's argument alone decides the target row. Neither Start's row nor the selection is used.
    ex.Tick(9);
    EXPECT_EQ(state.gtypEvents[9].Commands[0], "0201");
    EXPECT_EQ(state.gtypEvents[40], EventRecord{});
    EXPECT_EQ(state.gtypEvents[5], EventRecord{});
}

TEST_F(GraphExchangeTest, ADesignedAbsoluteTargetIsStoredAsAnAbsoluteEvent) {
    for (bool absolute : {false, true}) {
        MotionDesign d = DefaultMotion(1);
        d.absolute = absolute;
        // The block is packed again before Tick because Start overwrites it with its own write.
        block.bytes = GraphShare{StoreMotion(d, GraphParams::Defaults()), 1}.Pack();
        ex.Start(2);
        block.bytes = GraphShare{StoreMotion(d, GraphParams::Defaults()), 1}.Pack();
        script.statuses = {1};
        ex.Tick(2);
        // Only a stored design marked absolute adds PositionAbsolute.
        EXPECT_EQ(state.gtypEvents[2].Flags,
                  absolute ? EventFlags::OverrideRelative | EventFlags::PositionAbsolute
                           : EventFlags::OverrideRelative)
            << absolute;
    }
    // A block of another making with element 9 set stays relative.
    GraphShare other;
    other.Params.IntParams[25] = 1;
    // Element 9 set in a block that StoreMotion did not make does not count as absolute.
    other.Params.IntParams[9] = 1;
    ex.Start(2);
    block.bytes = other.Pack();
    script.statuses = {1};
    ex.Tick(2);
    EXPECT_EQ(state.gtypEvents[2].Flags, EventFlags::OverrideRelative);
}

TEST_F(GraphExchangeTest, ACancelledExchangeChangesNothingButEndsWithResetGraph) {
    state.gintSelectedRow = 3;
    state.gtypEvents[3].Commands[0] = "0201";
    const EventTable before = state.gtypEvents;
    ex.Start(state.gintSelectedRow);
    script.calls.clear();
    // Status -1 leaves the table and the changed flag alone, but ResetGraph still follows
    // GetStatus.
    script.statuses = {-1};
    ex.Tick(state.gintSelectedRow);
    EXPECT_EQ(state.gtypEvents, before);
    EXPECT_FALSE(state.gblnIsDataChanged);
    EXPECT_EQ(script.calls, (Calls{"#1 GetStatus", "#1 ResetGraph"}));
    EXPECT_FALSE(ex.timerEnabled());
}

TEST_F(GraphExchangeTest, AResultWithoutAValidSelectionLeavesTheTableAlone) {
    // With row 0 the result is dropped, though ResetGraph still runs.
    state.gintSelectedRow = 0;
    ex.Start(state.gintSelectedRow);
    script.statuses = {1};
    script.commands = {"0201", "", "", ""};
    ex.Tick(state.gintSelectedRow);
    EXPECT_EQ(state.gtypEvents, EventTable{});
    EXPECT_FALSE(state.gblnIsDataChanged);
    EXPECT_EQ(script.calls.back(), "#1 ResetGraph");
}

TEST_F(GraphExchangeTest, AnyFailureWhilePollingAbandonsTheExchangeWithAMessage) {
    struct Case {
        const char* member;
        int32_t status;
    };
    // A failure in GetStatus, in reading command 3, or in ResetGraph after either outcome ends
    // polling with the unavailable text. Unlike Start, polling never recreates the object.
    for (const Case c : {Case{"GetStatus", 0}, Case{"Command3", 1}, Case{"ResetGraph", 1},
                         Case{"ResetGraph", -1}}) {
        // Everything is reset per case, so messages, failures and the table do not carry over.
        state = AppState{};
        state.gintSelectedRow = 4;
        state.gtypEvents[4].Comment = "x";
        op.messages.clear();
        script.failures.clear();
        script.commands = {"0201", "0302", "0403", "0504"};
        ex.Start(state.gintSelectedRow);
        script.calls.clear();
        script.statuses = {c.status};
        script.failures[c.member] = {GraphError::ServerUnavailable};
        ex.Tick(state.gintSelectedRow);
        EXPECT_FALSE(ex.timerEnabled()) << c.member;
        EXPECT_EQ(op.texts(), (std::vector<std::string>{"グラフプログラムは使用できません。"}))
            << c.member;
        EXPECT_EQ(std::count(script.calls.begin(), script.calls.end(), "create"), 0) << c.member;
        // When ResetGraph fails, the result may already be stored. So only the other cases check
        // that the event is untouched and that ResetGraph was not reached.
        if (std::string(c.member) != "ResetGraph") {
            EXPECT_EQ(state.gtypEvents[4].Commands[0], "") << "event untouched: " << c.member;
            EXPECT_EQ(script.calls.back().find("ResetGraph"), std::string::npos) << c.member;
        }
    }
}

TEST_F(GraphExchangeTest, AbandonStopsPollingAndResetsTheGraphProgram) {
    ex.Start(state.gintSelectedRow);
    script.calls.clear();
    // Abandon turns the timer off and returns the result of its single ResetGraph.
    EXPECT_EQ(ex.Abandon(), GraphError::None);
    EXPECT_FALSE(ex.timerEnabled());
    EXPECT_EQ(script.calls, (Calls{"#1 ResetGraph"}));
}

TEST(GraphLink, CallsWithoutAnObjectReportNotLoaded) {
    FakeGraphScript script;
    FakeGraphFactory factory(script);
    GraphLink link(factory);
    int32_t status = 5;
    std::string text;
    // Before any Create, every call returns NotLoaded.
    EXPECT_EQ(link.ResetGraph(), GraphError::NotLoaded);
    EXPECT_EQ(link.GetStatus(status), GraphError::NotLoaded);
    EXPECT_EQ(link.GetCommand(1, text), GraphError::NotLoaded);
    // A failed Create returns the factory's error and keeps no object, and the next Create
    // succeeds.
    script.createResults = {GraphError::NotRegistered};
    EXPECT_EQ(link.Create(), GraphError::NotRegistered);
    EXPECT_FALSE(link.HasObject());
    EXPECT_EQ(link.Create(), GraphError::None);
    EXPECT_EQ(link.ResetGraph(), GraphError::None);
    // Release drops the object, so calls return NotLoaded again.
    link.Release();
    EXPECT_EQ(link.ShowGraph(), GraphError::NotLoaded);
}

TEST(GraphStartupMessage, TheThreeStartupFailuresHaveTheirMessages) {
    struct Case {
        GraphError kind;
        const char* text;
    };
    const Case cases[] = {
        {GraphError::NotLoaded, "グラフ表示プログラム\"ZIVLO.EXE\"のロードができていません。"},
        {GraphError::NotRegistered,
         "グラフ表示プログラム\"ZIVLO.EXE\"の登録情報が正しくありません。\r\n"
         "セットアップをやり直すか、マニュアルを参考に\"ZIVLO.EXE\"の登録を行ってください。"},
        {GraphError::NotFound,
         "グラフ表示プログラム\"ZIVLO.EXE\"が見つかりません。\r\n"
         "セットアップをやり直すか、\"ZIVLO.EXE\"を所定の位置にコピーしてください。"},
    };
    for (const auto& c : cases) {
        // Each of the three startup errors maps to an OK-only message with an empty caption. The
        // longer texts break lines with \r\n.
        auto m = GraphStartupMessage(c.kind);
        ASSERT_TRUE(m.has_value()) << GraphErrorName(c.kind);
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(m->buttons, Buttons::Ok);
        EXPECT_EQ(m->caption, "");
    }
    // Every other kind gets no startup message.
    for (auto k : {GraphError::None, GraphError::ServerUnavailable, GraphError::Other})
        EXPECT_FALSE(GraphStartupMessage(k).has_value()) << GraphErrorName(k);
}

}  // namespace
}  // namespace lintor
