// The graph program over a real (private) session bus: activation, every
// member, the creation failures and a server that goes away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>

#include "graph/dbus_graph_object.h"
#include "graph/graph_exchange.h"
#include "graph/private_bus.h"
#include "graph/shared_block.h"
#include "support/fake_operator.h"

#ifndef ZIVLO_PATH
#error "ZIVLO_PATH must name the built graph program"
#endif

namespace lintor {
namespace {

// Built from pointer and length, so the bus name needs no terminating null.
const QString kName = QString::fromUtf8(kGraphBusName.data(), kGraphBusName.size());

// Each test gets its own private session bus that can start three names: the real graph program,
// one whose executable does not exist, and one that exits at once. Tests talk over the "tool"
// connection.
class GraphDBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the block name keeps concurrent runs of the suite from sharing one
        // block.
        blockName = "/lintor-dbus-test-" + std::to_string(getpid());
        // The activation command carries the block name and lingerMs. lingerMs is read only here,
        // so a subclass must set it before calling this SetUp.
        bus.addService(kName, QStringLiteral(ZIVLO_PATH " --block %1 --linger-ms %2")
                                  .arg(QString::fromStdString(blockName))
                                  .arg(lingerMs));
        // This name's activation points at a path with no executable, which gives the NotFound
        // case.
        bus.addService(QStringLiteral("jp.korima.ZivloMissing"),
                       QStringLiteral("/nonexistent/lintor/zivlo"));
        // /bin/false starts and exits without ever taking the name.
        bus.addService(QStringLiteral("jp.korima.ZivloExits"), QStringLiteral("/bin/false"));
        // The bus error text is streamed only when start fails.
        ASSERT_TRUE(bus.start()) << bus.error().toStdString();
        // This replaces the unconnected placeholder that conn held until now.
        conn = bus.connect(QStringLiteral("tool"));
        ASSERT_TRUE(conn.isConnected());
    }

    // Each call builds a fresh factory on conn. The failure cases below change one field of the
    // address each, and still reach the default service or path.
    std::unique_ptr<GraphObject> create(GraphError& e, GraphAddress a = {}) {
        DBusGraphObjectFactory f(conn, a);
        return f.Create(e);
    }

    // Waits (bounded) until the name has no owner.
    bool waitUntilGone(QDBusConnection c, const QString& name, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        // Polls every 20 ms. It returns false if the name is still owned once ms milliseconds have
        // passed.
        while (t.elapsed() < ms) {
            if (!c.interface()->isServiceRegistered(name).value()) return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Zero by default. GraphDBusLingerTest sets 100 before SetUp runs.
    int lingerMs = 0;
    std::string blockName;
    test::PrivateBus bus;
    // A named but unconnected connection, so the fixture can be built before SetUp connects.
    QDBusConnection conn{QStringLiteral("none")};
};

TEST_F(GraphDBusTest, ActivatesTheProgramAndOffersEveryMember) {
    // The block exists and is mapped before the first Create activates the program that is given
    // its name.
    SharedBlock block(blockName);
    ASSERT_TRUE(block.Create() && block.Map());

    // e starts as Other, so the check below proves that Create wrote None.
    GraphError e = GraphError::Other;
    auto g = create(e);
    ASSERT_EQ(e, GraphError::None);
    ASSERT_TRUE(g);
    // Creating the object was enough to activate the program.
    EXPECT_TRUE(conn.interface()->isServiceRegistered(kName).value());

    int32_t status = 99;
    EXPECT_EQ(g->ResetGraph(), GraphError::None);
    EXPECT_EQ(g->GetStatus(status), GraphError::None);
    EXPECT_EQ(status, 0);
    // Both ends of the int16 range, and the sign, come back unchanged through the int32 status.
    for (int16_t s : {int16_t(-1), int16_t(1), int16_t(-32768), int16_t(0)}) {
        EXPECT_EQ(g->SetStatus(s), GraphError::None);
        EXPECT_EQ(g->GetStatus(status), GraphError::None);
        EXPECT_EQ(status, s);
    }
    // Commands 1 to 4 exist and start empty. text is preset to "x" so that an untouched output
    // would show.
    for (int i = 1; i <= 4; ++i) {
        std::string text = "x";
        EXPECT_EQ(g->GetCommand(i, text), GraphError::None) << i;
        EXPECT_EQ(text, "") << i;
    }
    std::string text;
    // Index 5 lies past the four commands and is rejected with Other.
    EXPECT_EQ(g->GetCommand(5, text), GraphError::Other);
    EXPECT_EQ(g->SetEvent(3, GraphPlace{10, 20, 300, 400}, false), GraphError::None);
    // No place, with the flag set, is accepted too.
    EXPECT_EQ(g->SetEvent(0, std::nullopt, true), GraphError::None);
    EXPECT_EQ(g->LoadParams(), GraphError::None);
    EXPECT_EQ(g->ShowGraph(), GraphError::None);
    EXPECT_EQ(g->SetStatus(5), GraphError::None);
    EXPECT_EQ(g->ResetGraph(), GraphError::None);
    EXPECT_EQ(g->GetStatus(status), GraphError::None);
    EXPECT_EQ(status, 0) << "ResetGraph starts over";

    // A second object binds to the same running program.
    auto g2 = create(e);
    ASSERT_EQ(e, GraphError::None);
    // A write through g2 shows up through g, so both objects reach one program state.
    EXPECT_EQ(g2->SetStatus(-1), GraphError::None);
    EXPECT_EQ(g->GetStatus(status), GraphError::None);
    EXPECT_EQ(status, -1);
}

TEST_F(GraphDBusTest, AnExchangeRunsThroughTheProgram) {
    AppState state;
    state.gintSelectedRow = 9;
    state.gtypConfig.MoveUnit = 4296;
    // The editor defaults hold 0 in the last two real slots. So the 32 and 64 checked at the end
    // are the values WriteGlobalMemory put in their place.
    state.gtypEvents[9].Graph = GraphParams::EditorDefaults();
    state.gtypEvents[9].Graph.IntParams[7] = 1234;
    state.gtypEvents[9].Comment = "c";
    SharedBlock block(blockName);
    ASSERT_TRUE(block.Create() && block.Map());
    DBusGraphObjectFactory factory(conn);
    GraphLink link(factory);
    ASSERT_EQ(link.Create(), GraphError::None);
    test::FakeOperator op;
    GraphExchange ex(state, link, block, op);

    ex.Start(state.gintSelectedRow);
    EXPECT_TRUE(ex.timerEnabled());
    // Start packed the configured MoveUnit into the block.
    EXPECT_EQ(block.Read().MoveUnit, 4296);
    ex.Tick(state.gintSelectedRow);
    // The status is still 0, so polling goes on.
    EXPECT_TRUE(ex.timerEnabled()) << "still open";

    // The program finishes (here: another client sets the status for it).
    auto other = bus.connect(QStringLiteral("other"));
    // The second connection binds to the same running program, so its SetStatus(1) is what the
    // next Tick reads.
    DBusGraphObjectFactory f2(other);
    GraphError e;
    auto g = f2.Create(e);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->SetStatus(1), GraphError::None);
    ex.Tick(state.gintSelectedRow);
    // Status 1 ends the exchange: the timer is off, no message is shown, and event 9 is rewritten
    // from the block.
    EXPECT_FALSE(ex.timerEnabled());
    EXPECT_TRUE(op.messages.empty());
    const EventRecord& ev = state.gtypEvents[9];
    EXPECT_EQ(ev.Flags, EventFlags::OverrideRelative);
    EXPECT_EQ(ev.Graph.IntParams[7], 1234);
    // The block came back as it was sent, with the substituted 32 and 64.
    EXPECT_EQ(ev.Graph.RealParams, (std::array<double, 4>{1, 1, 32, 64}));
    EXPECT_EQ(ev.Comment, "c");
    EXPECT_TRUE(state.gblnIsDataChanged);
    int32_t status = 9;
    // Read through the other client: the exchange's closing ResetGraph set the status back to 0.
    ASSERT_EQ(g->GetStatus(status), GraphError::None);
    EXPECT_EQ(status, 0) << "the exchange ended with ResetGraph";
}

TEST_F(GraphDBusTest, CreationFailuresAreToldApart) {
    struct Case {
        const char* what;
        GraphAddress address;
        GraphError expected;
    };
    GraphAddress missing, unknown, exits, noInterface, noPath;
    missing.service = QStringLiteral("jp.korima.ZivloMissing");
    unknown.service = QStringLiteral("jp.korima.ZivloNowhere");
    exits.service = QStringLiteral("jp.korima.ZivloExits");
    noInterface.interface = QStringLiteral("jp.korima.Zivlo.Other");
    noPath.path = QStringLiteral("/Elsewhere");
    // Only a missing executable gives NotFound. No service file, an early exit and a wrong
    // interface all end as NotRegistered, and a wrong path on a running program is NotLoaded.
    const Case cases[] = {
        {"executable missing", missing, GraphError::NotFound},
        {"no .service file", unknown, GraphError::NotRegistered},
        {"program exits at once", exits, GraphError::NotRegistered},
        {"interface missing", noInterface, GraphError::NotRegistered},
        {"object path missing", noPath, GraphError::NotLoaded},
    };
    for (const auto& c : cases) {
        // e is preset to None, so each expected error is proved to have been written.
        GraphError e = GraphError::None;
        EXPECT_EQ(create(e, c.address), nullptr) << c.what;
        EXPECT_EQ(e, c.expected) << c.what << ": " << GraphErrorName(e);
    }

    // A connection that never reached a bus also gives null with NotRegistered.
    QDBusConnection noBus(QStringLiteral("never-connected"));
    DBusGraphObjectFactory f(noBus);
    GraphError e = GraphError::None;
    EXPECT_EQ(f.Create(e), nullptr);
    EXPECT_EQ(e, GraphError::NotRegistered);
}

TEST_F(GraphDBusTest, CallsAfterTheProgramHasGoneReportServerUnavailable) {
    SharedBlock block(blockName);
    ASSERT_TRUE(block.Create() && block.Map());
    DBusGraphObjectFactory factory(conn);
    GraphLink link(factory);
    ASSERT_EQ(link.Create(), GraphError::None);
    // One successful call leaves the link holding a live object bound to the running program.
    ASSERT_EQ(link.ResetGraph(), GraphError::None);

    // The bus reports the owner's process id. SIGKILL gives the program no chance to end cleanly,
    // and the wait makes sure the bus has dropped the name before the next calls.
    const uint pid = conn.interface()->servicePid(kName).value();
    ASSERT_GT(pid, 0u);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(waitUntilGone(conn, kName));

    int32_t status;
    // The old object reports ServerUnavailable instead of activating anything. The check after
    // proves that no new program started.
    EXPECT_EQ(link.GetStatus(status), GraphError::ServerUnavailable);
    EXPECT_EQ(link.LoadParams(), GraphError::ServerUnavailable);
    EXPECT_FALSE(conn.interface()->isServiceRegistered(kName).value())
        << "a call to the old object must not start a new program";

    // Starting an exchange makes a new object and goes on.
    AppState state;
    test::FakeOperator op;
    GraphExchange ex(state, link, block, op);
    // Start meets ServerUnavailable and makes one new object, which activates a fresh program,
    // then carries on without a message.
    ex.Start(state.gintSelectedRow);
    EXPECT_TRUE(op.messages.empty());
    EXPECT_TRUE(ex.timerEnabled());
    // A different pid shows that a new process owns the name.
    EXPECT_NE(conn.interface()->servicePid(kName).value(), pid);
    EXPECT_EQ(link.GetStatus(status), GraphError::None);
}

class GraphDBusLingerTest : public GraphDBusTest {
protected:
    void SetUp() override {
        // This must come before the base SetUp, which puts it on the command line.
        lingerMs = 100;
        GraphDBusTest::SetUp();
    }
};

TEST_F(GraphDBusLingerTest, TheProgramEndsAfterItsLastClientHasGone) {
    {
        // Named Qt connections stay registered after the temporary goes out of scope, so the
        // program keeps this client until disconnectFromBus.
        DBusGraphObjectFactory f(bus.connect(QStringLiteral("client")));
        GraphError e;
        auto g = f.Create(e);
        ASSERT_TRUE(g);
        ASSERT_EQ(g->ResetGraph(), GraphError::None);
    }
    // 300 ms is three times the linger time. That is long enough to show the program waits for its
    // client and not just for the time.
    QThread::msleep(300);
    EXPECT_TRUE(conn.interface()->isServiceRegistered(kName).value())
        << "stays while its client is connected";
    // Dropping the named connection removes the last client, and the name is expected to vanish
    // within the wait limit.
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    EXPECT_TRUE(waitUntilGone(conn, kName));
}

}  // namespace
}  // namespace lintor
