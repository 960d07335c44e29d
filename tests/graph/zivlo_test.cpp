// The graph program's own object and its motion designer, in this process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>

#include "graph/shared_block.h"
#include "link/link.h"
#include "support/fake_operator.h"
#include "support/sim_device.h"
#include "sync/acquisition.h"
#include "sync/registration.h"
#include "zivlo/graph_editor.h"
#include "zivlo/graph_service.h"
#include "zivlo/motion_design.h"

namespace zivlo {
namespace {

using lintor::GraphParams;
using lintor::GraphShare;
using lintor::MotionCurve;
using lintor::MotionDesign;
using lintor::SharedBlock;

// Looks up a child widget by object name; a missing one fails the test with that name and returns
// null.
template <class T>
T* Find(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The MoveUnit that every fixture test sends. By the tests' own figures it gives 200 pulses per
// revolution (50 revolutions for 10,000 pulses).
constexpr int32_t kRev200 = 0x1000 | 200;

// Plays the tool's side against a GraphService in this process. SetUp creates and fills the block
// under a pid-based name, and the service, constructed on that name, reads it when open() loads
// parameters. sent is kept so tests can check whether the block was written back.
class ZivloTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(block.Create() && block.Map());
        sent.Params = GraphParams::Defaults();
        // Checked after OK to show that parameters the designer does not edit pass through
        // unchanged.
        sent.Params.IntParams[20] = -42;  // not ours: must come back as it went
        sent.MoveUnit = kRev200;
        block.Write(sent);
    }
    // ShowGraph returns before the window exists, so queued events are run and the wait allows up
    // to 10 s for the editor to appear.
    GraphEditor* open() {
        service.LoadParams();
        service.ShowGraph();
        // The window comes up (or is filled again) after the call has returned.
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return service.editor() && service.editor()->isVisible(); }, 10000));
        GraphEditor* e = service.editor();
        EXPECT_TRUE(e && e->isVisible());
        return e;
    }
    // Select-all then Delete empties the box. keyClicks types one character at a time, so
    // validation runs after each keystroke as it would for a person.
    void type(GraphEditor* e, const char* box, const QString& text) {
        auto* edit = Find<QLineEdit>(e, box);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QString text(GraphEditor* e, const char* name) { return Find<QLabel>(e, name)->text(); }

    std::string name = "/lintor-zivlo-test-" + std::to_string(getpid());
    SharedBlock block{name};
    GraphService service{name};
    GraphShare sent;
};

// The default design is 50 revolutions from 1,000 to 5,000 pps. Each ramp moves 2,000 pulses at an
// average 3,000 pps and takes 0.667 s. The 6,000 pulses left cruise at 5,000 pps for 1.2 s, so the
// total is 0.667 + 1.2 + 0.667 = 2.533 s.
TEST_F(ZivloTest, AnOrdinaryEventOpensWithADefaultMotionAndOkHandsItBack) {
    GraphEditor* e = open();
    EXPECT_EQ(Find<QLabel>(e, "lblTravel")->text(), "移動量(回転)");
    EXPECT_EQ(Find<QLineEdit>(e, "txtTravel")->text(), "50");  // 10,000 pulses
    EXPECT_EQ(Find<QLineEdit>(e, "txtStartRate")->text(), "1000");
    EXPECT_EQ(Find<QLineEdit>(e, "txtTopRate")->text(), "5000");
    EXPECT_TRUE(text(e, "lblTotalTime").startsWith("動作時間: 2.533 s"))
        << text(e, "lblTotalTime").toStdString();
    EXPECT_EQ(text(e, "lblReachedRate"), "到達速度: 5,000 pps");

    // The operator makes it an S-curve of 12.5 revolutions counter-clockwise.
    Find<QRadioButton>(e, "optCurve_1")->click();
    Find<QRadioButton>(e, "optDirection_1")->click();
    type(e, "txtTravel", "12.5");
    // 12.5 revolutions at 200 pulses each is 2,500 pulses.
    EXPECT_EQ(text(e, "lblTravelPulses"), "= 2,500 パルス");
    EXPECT_EQ(service.status(), 0);
    // Status is 0 while the window is open, 1 after OK and -1 after a cancel.
    QTest::mouseClick(Find<QPushButton>(e, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(service.status(), 1);

    // The expected commands are built from the same design through BuildMotionCommands, so the
    // editor's output is checked against that library function.
    MotionDesign expected = lintor::DefaultMotion(kRev200);
    expected.curve = MotionCurve::SCurve;
    expected.ccw = true;
    expected.travelAmount = 12.5;
    const auto cmds = lintor::BuildMotionCommands(expected);
    ASSERT_TRUE(cmds.has_value());
    EXPECT_EQ(service.command1().toStdString(), cmds->initial);
    EXPECT_EQ(service.command2().toStdString(), cmds->move);
    EXPECT_EQ(service.command2(), "0882400640000009C4") << "0x82, CCW, 5,000 pps, 2,500 pulses";
    EXPECT_EQ(service.command3(), "");
    EXPECT_EQ(service.command4(), "");

    const GraphShare back = block.Read();
    EXPECT_EQ(back.MoveUnit, kRev200);
    EXPECT_TRUE(back.Params.isGraphEvent());
    EXPECT_EQ(back.Params.IntParams[20], -42);
    EXPECT_EQ(back.Params.RealParams[2], 32.0);
    // LoadMotion on what came back must give exactly the design, so the block holds everything
    // needed to reopen it.
    EXPECT_EQ(lintor::LoadMotion(back.Params, kRev200), expected);
}

// Shows that ShowGraph itself builds nothing: the editor is null on return, yet editing() already
// reports the pending window.
TEST_F(ZivloTest, ShowGraphAnswersBeforeTheWindowIsMadeOrDrawn) {
    service.LoadParams();
    service.ShowGraph();
    EXPECT_EQ(service.editor(), nullptr) << "nothing is built or drawn inside the call";
    EXPECT_TRUE(service.editing()) << "a window on its way keeps the program alive";
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return service.editor() && service.editor()->isVisible(); }, 10000));
    ASSERT_TRUE(service.editor() && service.editor()->isVisible());

    // A reset that comes before the window would be shown cancels it.
    service.ResetGraph();
    service.LoadParams();
    service.ShowGraph();
    service.ResetGraph();
    QCoreApplication::processEvents();
    EXPECT_FALSE(service.editor()->isVisible());
    EXPECT_FALSE(service.editing());
}

// An empty or too-low top rate marks the plot stale without replacing its points, and lblPlotNote
// shows the current error. Once the value is valid again, the plot redraws and the note hides.
TEST_F(ZivloTest, TypingThroughInvalidValuesKeepsTheLastPlotGreyedAndTheTicksFew) {
    GraphEditor* e = open();
    // The largest tick list over every plot view and both of its axes.
    auto ticks = [e] {
        std::size_t most = 0;
        for (zivlo::PlotView* v : e->findChildren<zivlo::PlotView*>())
            most = std::max({most, v->timeScale().ticks.size(), v->valueScale().ticks.size()});
        return most;
    };
    const QList<QPointF> before = e->velocityPoints();
    auto* top = Find<QLineEdit>(e, "txtTopRate");
    top->selectAll();
    QTest::keyClick(top, Qt::Key_Delete);  // empty: invalid
    EXPECT_TRUE(e->plotStale());
    EXPECT_EQ(e->velocityPoints(), before) << "the last valid motion stays";
    EXPECT_TRUE(Find<QLabel>(e, "lblPlotNote")->isVisibleTo(e));
    EXPECT_EQ(Find<QLabel>(e, "lblPlotNote")->text(), e->errorText());
    for (const char* c : {"6", "0", "0"}) {  // 6, 60, 600: all below the start rate
        QTest::keyClicks(top, QString::fromLatin1(c));
        EXPECT_TRUE(e->plotStale()) << top->text().toStdString();
        EXPECT_EQ(e->velocityPoints(), before);
    }
    // At 6,000 the motion is valid again. The peak is checked only to within 10 because the
    // register cannot give 6,000 exactly; the rate hints below report 6,001.5 pps.
    QTest::keyClicks(top, QStringLiteral("0"));  // 6000
    EXPECT_FALSE(e->plotStale());
    EXPECT_FALSE(Find<QLabel>(e, "lblPlotNote")->isVisibleTo(e));
    double peak = 0;
    for (const QPointF& p : e->velocityPoints()) peak = std::max(peak, p.y());
    EXPECT_NEAR(peak, 6000, 10) << "the register's rate near 6000";
    EXPECT_LE(ticks(), 12) << "never more than a few dozen ticks";
}

// The plots' drawn axes: round ends that hold the span, a few ticks in
// order from end to end, and never more than a bounded number, whatever the
// span (tiny beside its values, huge, or not a span at all).
TEST(AxisScaleTest, HoldsTheSpanWithFewOrderedTicks) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases include a span tiny beside its values, spans near the double range, an empty span,
    // a reversed one, an infinite end, a NaN and subnormal ends. Each must still give at least two
    // sorted, finite ticks ending exactly at the scale's ends.
    const struct {
        double min, max;
    } cases[] = {
        {0, 1},     {0, 6480},         {0, 0.0123}, {-9720, 9720}, {1e15, 1e15 + 0.001},
        {0, 1e300}, {-1e308, 1e308},   {5, 5},      {7, 3},        {0, inf},
        {nan, 1},   {-1e-300, 1e-300}, {0, 2e-308},
    };
    for (const auto& c : cases) {
        const AxisScale s = AxisScale::For(c.min, c.max);
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        ASSERT_GE(s.ticks.size(), 2u);
        EXPECT_LE(s.ticks.size(), static_cast<std::size_t>(AxisScale::kMostTicks));
        EXPECT_TRUE(std::isfinite(s.min) && std::isfinite(s.max) && s.max > s.min);
        EXPECT_EQ(s.ticks.front(), s.min);
        EXPECT_EQ(s.ticks.back(), s.max);
        EXPECT_TRUE(std::is_sorted(s.ticks.begin(), s.ticks.end()));
        // Holding the span is checked only where the case is a finite, increasing interval.
        if (std::isfinite(c.min) && std::isfinite(c.max) && c.max > c.min) {
            EXPECT_TRUE(s.min <= c.min && s.max >= c.max) << "holds the span";
        }
    }
    // A usual span: round ticks from zero, and zero written as such.
    const AxisScale v = AxisScale::For(0, 6480);
    // 0..6480 rounds out to 0..8,000 with a step of 2,000, giving five ticks.
    EXPECT_EQ(v.ticks, (std::vector<double>{0, 2000, 4000, 6000, 8000}));
    const AxisScale a = AxisScale::For(-0.3, 0.3);
    ASSERT_EQ(a.ticks.size(), 5u);
    EXPECT_EQ(a.ticks[2], 0.0);
    // signbit rules out a negative zero, which would be written with a minus sign.
    EXPECT_FALSE(std::signbit(a.ticks[2]));
}

// Every field of a stored design, including separate tables and an absolute negative target, must
// come back through the block into the editor unchanged.
TEST_F(ZivloTest, AGraphEventBringsBackItsDesign) {
    MotionDesign d;
    d.curve = MotionCurve::SCurve;
    d.separateTables = true;
    d.startRate = 800;
    d.topRate = 20000;
    d.stopRate = 500;
    d.accelPulses = 4000;
    d.decelPulses = 8000;
    d.absolute = true;
    d.travelAmount = -7.25;
    d.moveUnit = kRev200;
    sent.Params = lintor::StoreMotion(d, sent.Params);
    block.Write(sent);
    GraphEditor* e = open();
    EXPECT_EQ(e->design(), d);
    EXPECT_TRUE(Find<QRadioButton>(e, "optTable_1")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(e, "optPosition_1")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(e, "optDirection_0")->isEnabled())
        << "a target has no direction";
    EXPECT_EQ(Find<QLabel>(e, "lblTravel")->text(), "目標位置(回転)");
    EXPECT_EQ(Find<QLineEdit>(e, "txtTravel")->text(), "-7.25");
    EXPECT_EQ(Find<QLineEdit>(e, "txtDecel")->text(), "8000");
    EXPECT_TRUE(Find<QLineEdit>(e, "txtDecel")->isEnabled());

    // With one table the deceleration boxes follow the acceleration.
    Find<QRadioButton>(e, "optTable_0")->click();
    EXPECT_FALSE(Find<QLineEdit>(e, "txtDecel")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(e, "txtDecel")->text(), "4000");
    EXPECT_EQ(Find<QLineEdit>(e, "txtStopRate")->text(), "800");
}

// Out-of-range values from a block are shown in full digits rather than refused on load. 1e20
// revolutions is far above the 4,294,967,295-pulse travel limit, so OK stays off.
TEST_F(ZivloTest, AHugeValueFromABlockIsShownWholeAndKeepsOkShut) {
    MotionDesign d = lintor::DefaultMotion(kRev200);
    d.travelAmount = 1e20;
    d.topRate = 123456789;
    sent.Params = lintor::StoreMotion(d, sent.Params);
    block.Write(sent);
    GraphEditor* e = open();
    EXPECT_EQ(Find<QLineEdit>(e, "txtTravel")->text(), "100000000000000000000");
    EXPECT_EQ(Find<QLineEdit>(e, "txtTopRate")->text(), "123456789");
    EXPECT_FALSE(Find<QPushButton>(e, "cmdOK")->isEnabled());
}

// A full round trip. The commands are registered as event 3 on a simulated device, the events are
// cleared and acquired back, and the design is rebuilt from the acquired commands and stored over
// the event's graph parameters. The editor must then show the original design and produce the same
// two commands.
TEST_F(ZivloTest, ADesignRegisteredAndAcquiredBackShowsTheSameMotion) {
    MotionDesign d = lintor::DefaultMotion(kRev200);
    d.curve = MotionCurve::SCurve;
    d.topRate = 8000;
    d.ccw = true;
    d.travelAmount = 7.5;
    const auto cmds = lintor::BuildMotionCommands(d);
    ASSERT_TRUE(cmds.has_value());

    lintor::test::FakeTransport port;
    lintor::test::SimDevice sim;
    sim.attach(port);
    port.open();
    sim.answer("SET\r\n");
    lintor::Link link(port);
    lintor::test::FakeOperator op;
    lintor::AppState state;
    state.gtypConfig.MoveUnit = static_cast<int16_t>(kRev200);
    state.gtypEvents[3].Commands = {cmds->initial, cmds->move, "", ""};
    state.gtypEvents[3].Flags = lintor::EventFlags::OverrideRelative;
    ASSERT_EQ(lintor::RegistEvent(link, state, 3), "");
    // Clearing the events makes the acquisition the only source of event 3.
    state.gtypEvents = {};
    ASSERT_TRUE(lintor::AcquireAllEvents(link, op, state).succeeded());
    const lintor::EventRecord& ev = state.gtypEvents[3];
    const auto back = lintor::MotionFromCommands(ev.Commands[0], ev.Commands[1], false, kRev200);
    ASSERT_TRUE(back.has_value());

    sent.Params = lintor::StoreMotion(*back, ev.Graph);
    block.Write(sent);
    GraphEditor* e = open();
    EXPECT_EQ(e->design(), d);
    EXPECT_EQ(Find<QLineEdit>(e, "txtTravel")->text(), "7.5");
    EXPECT_TRUE(Find<QRadioButton>(e, "optCurve_1")->isChecked());
    const auto shown = e->editedCommands();
    EXPECT_EQ(shown[0].toStdString(), ev.Commands[0]);
    EXPECT_EQ(shown[1].toStdString(), ev.Commands[1]);
}

// 10 revolutions is 2,000 pulses, while the two 2,000-pulse ramps need 4,000, so the motion turns
// round before reaching the top rate. The velocity peaks at the reached rate, below 5,000 pps, and
// OK stays enabled.
TEST_F(ZivloTest, AShortTravelShowsTheTriangleTruthfully) {
    GraphEditor* e = open();
    type(e, "txtTravel", "10");  // 2,000 pulses: the ramps need 4,000
    EXPECT_TRUE(e->profile().triangular);
    EXPECT_TRUE(text(e, "lblReachedRate").contains("三角駆動"))
        << text(e, "lblReachedRate").toStdString();
    // The plotted velocity peaks at the reached rate, below the top rate.
    double peak = 0;
    for (const QPointF& p : e->velocityPoints()) peak = std::max(peak, p.y());
    EXPECT_NEAR(peak, e->profile().reachedRate(), 1.0);
    EXPECT_LT(e->profile().reachedRate(), 5000.0);
    EXPECT_NEAR(e->positionPoints().back().y(), 10.0, 1e-9) << "ends at 10 revolutions";
    EXPECT_TRUE(Find<QPushButton>(e, "cmdOK")->isEnabled()) << "a triangle is a valid motion";
}

// Each case reopens the window after ResetGraph, so one bad value does not carry into the next. A
// firstBox with no firstValue clicks that radio button first, since separate tables give the stop
// rate its own box; with a value, that box is typed into first. Return in the bad box must neither
// accept nor close, and the block keeps what the tool sent.
TEST_F(ZivloTest, AnInvalidValueKeepsOkShutAndNothingIsWritten) {
    struct Case {
        const char* box;
        const char* value;
        const char* message;  // the start of the message shown
        const char* firstBox = nullptr;
        const char* firstValue = nullptr;
    };
    // 99999999 revolutions at 200 pulses each is 19,999,999,800 pulses, above the 4,294,967,295
    // the message names.
    const Case cases[] = {
        {"txtStartRate", "", "起動パルス速度異常。数値と認識できません。"},
        {"txtStartRate", "100", "起動パルス速度異常。起動パルス速度は123-2000000(pps)"},
        {"txtTopRate", "1010", "高速パルス速度異常。高速パルス速度は起動パルス速度より十分大きく"},
        {"txtAccel", "10", "加速パルス数異常。"},
        {"txtStopRate", "5", "停止パルス速度異常。", "optTable_1", nullptr},
        {"txtTravel", "99999999", "移動量異常。移動量はパルス数で4,294,967,295以下"},
        {"txtTravel", "-1", "移動量異常。相対移動の移動量は0以上"},
        {"txtTravel", "-", "移動量異常。数値と認識できません。"},
    };
    for (const Case& c : cases) {
        service.ResetGraph();
        GraphEditor* e = open();
        auto* ok = Find<QPushButton>(e, "cmdOK");
        ASSERT_TRUE(ok->isEnabled()) << c.box;
        if (c.firstBox && !c.firstValue) Find<QRadioButton>(e, c.firstBox)->click();
        if (c.firstBox && c.firstValue) type(e, c.firstBox, QString::fromUtf8(c.firstValue));
        type(e, c.box, QString::fromUtf8(c.value));
        EXPECT_FALSE(ok->isEnabled()) << c.box << " " << c.value;
        EXPECT_TRUE(text(e, "lblError").startsWith(QString::fromUtf8(c.message)))
            << c.box << " " << c.value << ": " << text(e, "lblError").toStdString();
        EXPECT_EQ(Find<QLineEdit>(e, c.box)->palette().color(QPalette::Base),
                  QColor(0xff, 0xe0, 0xe0))
            << "the box is marked";
        QTest::keyClick(Find<QLineEdit>(e, c.box), Qt::Key_Return);
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(service.status(), 0);
        EXPECT_EQ(block.Read(), sent);
    }
}

// Warnings show in lblWarning without disabling OK; only errors shut it. 100 acceleration pulses
// up to 2,000,000 pps is steep enough to warn, and zero travel warns too.
TEST_F(ZivloTest, WarningsAndAStartPositionLeaveOkOpen) {
    GraphEditor* e = open();
    auto* ok = Find<QPushButton>(e, "cmdOK");
    auto* warning = Find<QLabel>(e, "lblWarning");
    EXPECT_FALSE(warning->isVisibleTo(e));
    EXPECT_FALSE(Find<QLineEdit>(e, "txtStartPosition")->isEnabled()) << "relative: no start";
    type(e, "txtAccel", "100");
    type(e, "txtTopRate", "2000000");  // steeper than the start rate per pulse
    EXPECT_TRUE(ok->isEnabled()) << e->errorText().toStdString();
    EXPECT_TRUE(warning->isVisibleTo(e));
    EXPECT_TRUE(warning->text().startsWith("加速が急です")) << warning->text().toStdString();
    type(e, "txtTravel", "0");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(warning->text().contains("移動量が0です。"));

    // An absolute target from a start position: the plot runs from it.
    type(e, "txtTopRate", "5000");
    type(e, "txtAccel", "2000");
    // In absolute mode the start position box opens at 0. Going from 10 to a target of 60 is 50
    // revolutions, or 10,000 pulses, and the position plot runs from 10 to 60.
    Find<QRadioButton>(e, "optPosition_1")->click();
    type(e, "txtTravel", "60");
    auto* start = Find<QLineEdit>(e, "txtStartPosition");
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(start->text(), "0");
    EXPECT_EQ(Find<QLabel>(e, "lblStartPosition")->text(), "開始位置(回転)");
    type(e, "txtStartPosition", "10");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(warning->text().contains("絶対位置への移動です。"));
    EXPECT_NEAR(e->profile().totalPulses(), 10000, 1e-6) << "50 revolutions at 200 pulses";
    EXPECT_NEAR(e->positionPoints().front().y(), 10, 1e-9);
    EXPECT_NEAR(e->positionPoints().back().y(), 60, 1e-9);
    type(e, "txtStartPosition", "-");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(e->errorText(), "開始位置異常。数値と認識できません。");
}

// Cancel, Escape and the close box each end with status -1, no command and the block as the tool
// left it, even after a value was typed.
TEST_F(ZivloTest, CancelEscapeOrTheCloseBoxEndWithoutAResult) {
    for (int how : {0, 1, 2}) {
        service.ResetGraph();
        GraphEditor* e = open();
        type(e, "txtTravel", "3");
        if (how == 0) QTest::mouseClick(Find<QPushButton>(e, "cmdCancel"), Qt::LeftButton);
        if (how == 1) QTest::keyClick(e, Qt::Key_Escape);
        if (how == 2) e->close();
        EXPECT_FALSE(e->isVisible()) << how;
        EXPECT_EQ(service.status(), -1) << how;
        EXPECT_EQ(service.command1(), "") << how;
        EXPECT_EQ(block.Read(), sent) << how;
    }
}

TEST_F(ZivloTest, AnExchangeStartedAgainStartsOverAndResetGraphClosesTheWindow) {
    GraphEditor* e = open();
    type(e, "txtTravel", "7");
    GraphShare next = sent;
    next.MoveUnit = 0x2000 | 10;  // degrees now
    block.Write(next);
    // Opening again while the window is up reuses the same window and reloads it from the block.
    // The typed 7 is gone, and the labels follow the new MoveUnit.
    open();
    EXPECT_EQ(Find<QLabel>(e, "lblTravel")->text(), "移動量(°)");
    EXPECT_EQ(Find<QLineEdit>(e, "txtTravel")->text(), "1000");

    QSignalSpy finished(&service, &GraphService::editingFinished);
    // ResetGraph hides the window, emits editingFinished once and leaves status 0 with no
    // commands, unlike a cancel's -1.
    service.ResetGraph();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(service.status(), 0);
    EXPECT_EQ(service.command1(), "");
}

// Closing the only user removes the name. The service then opens with defaults, names the block in
// lblBlock and keeps OK shut; Return does not end the session, and only Cancel gives -1.
TEST_F(ZivloTest, AMissingBlockIsNamedAndOkStaysShut) {
    block.Close();  // the tool's block is gone
    GraphEditor* e = open();
    EXPECT_EQ(Find<QLabel>(e, "lblTravel")->text(), "移動量(mm)") << "defaults to look at";
    EXPECT_FALSE(service.blockProblem().isEmpty());
    auto* problem = Find<QLabel>(e, "lblBlock");
    EXPECT_TRUE(problem->isVisibleTo(e));
    EXPECT_TRUE(problem->text().contains(QString::fromStdString(name))) << "names the block";
    EXPECT_FALSE(Find<QPushButton>(e, "cmdOK")->isEnabled());
    QTest::keyClick(Find<QLineEdit>(e, "txtTravel"), Qt::Key_Return);
    EXPECT_TRUE(e->isVisible()) << "no silent end";
    EXPECT_EQ(service.status(), 0);
    // This probe would succeed if the service had created the block while loading.
    SharedBlock probe(name, SharedBlock::Mode::OpenExisting);
    EXPECT_FALSE(probe.Create()) << "the graph program never creates the block";
    QTest::mouseClick(Find<QPushButton>(e, "cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(service.status(), -1);
}

// The block is checked again on OK. When it is gone by then, the window stays open, the status
// stays 0 and OK is disabled.
TEST_F(ZivloTest, ABlockGoneBeforeOkKeepsTheWindowOpenAndSaysSo) {
    GraphEditor* e = open();
    block.Close();  // the tool has gone since the design was loaded
    QTest::mouseClick(Find<QPushButton>(e, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(service.status(), 0) << "no result, no silent cancel";
    EXPECT_TRUE(Find<QLabel>(e, "lblBlock")->isVisibleTo(e));
    EXPECT_FALSE(Find<QPushButton>(e, "cmdOK")->isEnabled());
}

// The title carries the event number given to SetEvent, and a number of 0 leaves it out. The
// position the window was left at is used again, both by the same service and by a new
// GraphService on the same name.
TEST_F(ZivloTest, TheTitleNamesTheEventAndTheWindowRemembersItsPlace) {
    service.SetEvent(12, 0, 0, 300, 400, true);
    GraphEditor* e = open();
    EXPECT_EQ(e->windowTitle(), "ZIVLO 簡易動作登録 - イベント12 の動作設計");
    e->move(37, 41);
    QTest::mouseClick(Find<QPushButton>(e, "cmdCancel"), Qt::LeftButton);
    service.SetEvent(0, 0, 0, 0, 0, true);
    e = open();
    EXPECT_EQ(e->windowTitle(), "ZIVLO 簡易動作登録 - 動作設計");
    EXPECT_EQ(e->pos(), QPoint(37, 41)) << "where the operator left it";

    // A new run of the program finds the place again.
    GraphService next(name);
    next.LoadParams();
    next.ShowGraph();
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.editor() && next.editor()->isVisible(); }));
    EXPECT_EQ(next.editor()->pos(), QPoint(37, 41));
}

// These cases use a 1000×700 window on a 1920×1080 screen with an 8-pixel gap. A list ending at
// 700 puts the window at 708. A list from 1200 leaves no room on the right, so it goes to 1200 − 8
// − 1000 = 192. A list at y 900 is pulled up to 1080 − 700 = 380. A list from 300 to 1600 leaves
// 320 right and 300 left, so the window goes right, clamped to 1920 − 1000 = 920.
TEST(ZivloPlace, TheDesignerOpensBesideTheEventListNotOverIt) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(1000, 700);
    struct Case {
        QRect list;
        QPoint at;
    };
    const Case cases[] = {
        {{100, 50, 600, 500}, {708, 50}},    // right of it
        {{1200, 80, 600, 500}, {192, 80}},   // no room right: left of it
        {{100, 900, 600, 500}, {708, 380}},  // level with it, kept on screen
        {{300, 0, 1300, 500}, {920, 0}},     // no room either side: the side with more
    };
    for (const Case& c : cases) {
        const QPoint p = PlaceBeside(c.list, size, screen);
        EXPECT_EQ(p, c.at) << c.list.x() << "," << c.list.y();
        const QRect placed(p, size);
        // Only a list narrower than the window can be kept clear; the wide list in the last case
        // is overlapped.
        if (c.list.width() < 1000) {
            EXPECT_FALSE(placed.intersects(c.list)) << c.list.x();
        }
        EXPECT_TRUE(screen.contains(placed)) << c.list.x();
    }
}

// At 200 pulses per revolution, 5,000 pps is 25 rev/s or 1,500 rpm, and 1,000 pps is 5 rev/s or
// 300 rpm. 6,000 pps/s divided by 200 is 30 rev/s², and the S-curve peak is 1.5 times that, 45.
TEST_F(ZivloTest, TheMachineBuildersUnitsTheCalculatorAndTheThirdPlot) {
    service.SetEvent(3, 0, 0, 0, 0, false);  // the settings say half step
    GraphEditor* e = open();                 // 200 pulses per revolution
    EXPECT_EQ(text(e, "lblTopRateUnits"), "25 回転/s, 1,500 rpm");
    EXPECT_EQ(text(e, "lblStartRateUnits"), "5 回転/s, 300 rpm");
    // Linear: 2,000 pulses from 1,000 to 5,000 pps take 2/3 s: 6,000 pps/s.
    EXPECT_TRUE(text(e, "lblAccelInfo").contains("6,000 pps/s = 30 回転/s²"))
        << text(e, "lblAccelInfo").toStdString();
    Find<QRadioButton>(e, "optCurve_1")->click();
    EXPECT_TRUE(text(e, "lblAccelInfo").contains("（最大 45 回転/s²）"))
        << text(e, "lblAccelInfo").toStdString();

    // The calculator starts from the settings' half step: 400 pulses per
    // revolution, not the 200 of MoveUnit.
    EXPECT_TRUE(Find<QRadioButton>(e, "optStep_1")->isChecked());
    // The calculator differs from MoveUnit at half step's 400 pulses and agrees at full step's
    // 200; a gear ratio of 3 then makes 600.
    EXPECT_TRUE(e->unitCalcDiffers());
    EXPECT_TRUE(text(e, "lblUnitCalc").startsWith("= 400 パルス/回転"))
        << text(e, "lblUnitCalc").toStdString();
    Find<QRadioButton>(e, "optStep_0")->click();
    EXPECT_FALSE(e->unitCalcDiffers());
    type(e, "txtGearRatio", "3");
    EXPECT_TRUE(text(e, "lblUnitCalc").startsWith("= 600 パルス/回転"));
    EXPECT_FALSE(Find<QLineEdit>(e, "txtLead")->isEnabled()) << "a lead is for mm only";

    // The third plot: acceleration over time, up, none, down.
    const QList<QPointF> a = e->accelerationPoints();
    ASSERT_FALSE(a.isEmpty());
    double up = 0, down = 0;
    for (const QPointF& p : a) up = std::max(up, p.y()), down = std::min(down, p.y());
    // The S-curve acceleration peaks at 1.5 times the 6,000 pps/s average, upward during the first
    // ramp and downward during the last.
    EXPECT_NEAR(up, 1.5 * 6000, 1) << "S-curve peak";
    EXPECT_NEAR(down, -1.5 * 6000, 1);
    // Every plot marks the two ramps.
    const lintor::MotionProfile& p = e->profile();
    for (const char* name : {"chtVelocity", "chtPosition", "chtAcceleration"}) {
        const auto& phases = Find<PlotView>(e, name)->phases();
        // Each plot marks the acceleration phase from 0 to accelTime, and the deceleration from
        // the end of the cruise to the total time.
        EXPECT_EQ(phases[0], std::make_pair(0.0, p.accelTime)) << name;
        EXPECT_EQ(phases[1], std::make_pair(p.accelTime + p.cruiseTime, p.totalTime())) << name;
    }

    // The hover read-out names the phase, the time, the position, the
    // speed and the acceleration.
    const double t = e->profile().accelTime + e->profile().cruiseTime / 2;
    const QString r = e->readoutAt(t);
    EXPECT_TRUE(r.startsWith("定速")) << r.toStdString();
    EXPECT_TRUE(r.contains("速度 5,000 pps（25 回転/s, 1,500 rpm）")) << r.toStdString();
    EXPECT_TRUE(r.contains("加速度 0 pps/s")) << r.toStdString();
    EXPECT_EQ(e->readoutAt(-1), "");
    // The pointer over a plot reads out the time under it: on the
    // acceleration plot, halfway through the cruise; left of the plot, none.
    auto* view = Find<PlotView>(e, "chtAcceleration");
    const QRectF plot = view->chart()->mapRectToScene(view->chart()->plotArea());
    const AxisScale& ts = view->timeScale();
    // The time t is turned into a scene x through the time scale and the plot area. The read-out
    // must give it back to within two pixels' worth of time plus 1 ms.
    const double px = plot.left() + (t - ts.min) / (ts.max - ts.min) * plot.width();
    auto hover = [&](double x) {
        const QPointF at = view->mapFromScene(QPointF(x, plot.center().y()));
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        return text(e, "lblReadout");
    };
    const QString shown = hover(px);
    EXPECT_TRUE(shown.startsWith("定速")) << shown.toStdString();
    const QRegularExpressionMatch m = QRegularExpression("t = ([0-9.]+) s").match(shown);
    ASSERT_TRUE(m.hasMatch()) << shown.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), t, 2 * (ts.max - ts.min) / plot.width() + 1e-3)
        << "the time under the pointer, within a pixel or two";
    EXPECT_TRUE(shown.contains("加速度 0 pps/s")) << shown.toStdString();
    // Six pixels left of the plot area lies outside the plot, before the motion starts, so the
    // read-out is empty.
    EXPECT_EQ(hover(plot.left() - 6), "") << "before the motion starts";

    // Hints from the rate registers.
    type(e, "txtTopRate", "6000");
    const QString hints = text(e, "lblRateHints");
    EXPECT_TRUE(hints.contains("実際には 6,001.5 pps（正確に出せる近い速度: 5,000 / 6,250 pps）"))
        << hints.toStdString();
    EXPECT_TRUE(hints.contains("高速パルス速度の下限")) << hints.toStdString();
    EXPECT_TRUE(hints.contains("起動パルス速度の上限")) << hints.toStdString();
}

// A refused name (empty, the slash alone, no leading slash, or an inner slash) leaves the last
// accepted name in place.
TEST_F(ZivloTest, TheBlockNameTakesOnlySharedMemoryNames) {
    service.setBlockName(QStringLiteral("/elsewhere"));
    EXPECT_EQ(service.blockName(), "/elsewhere");
    for (const char* bad : {"", "/", "noslash", "/a/b"}) {
        service.setBlockName(QString::fromLatin1(bad));
        EXPECT_EQ(service.blockName(), "/elsewhere") << bad;
    }
}

}  // namespace
}  // namespace zivlo
