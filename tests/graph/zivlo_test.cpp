// The graph program's own object and editing window, in this process.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include "graph/shared_block.h"
#include "zivlo/graph_editor.h"
#include "zivlo/graph_service.h"

namespace zivlo {
namespace {

using lintor::GraphParams;
using lintor::GraphShare;
using lintor::SharedBlock;

template <class T>
T* Find(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class ZivloTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(block.Create() && block.Map());
        sent.Params = GraphParams::Defaults();
        sent.Params.IntParams[3] = -42;
        sent.Params.RealParams[0] = 0.1234567;  // more digits than the window shows
        sent.MoveUnit = 4296;
        block.Write(sent);
    }
    GraphEditor* open() {
        service.LoadParams();
        service.ShowGraph();
        GraphEditor* e = service.editor();
        EXPECT_TRUE(e && e->isVisible());
        return e;
    }
    void type(GraphEditor* e, const char* box, const QString& text) {
        auto* edit = Find<QLineEdit>(e, box);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    std::string name = "/lintor-zivlo-test-" + std::to_string(getpid());
    SharedBlock block{name};
    GraphService service{name};
    GraphShare sent;
};

TEST_F(ZivloTest, OkHandsTheMotionBackThroughTheBlockAndTheProperties) {
    GraphEditor* e = open();
    EXPECT_EQ(Find<QLabel>(e, "lblMoveUnit")->text(), "4296");
    EXPECT_EQ(Find<QDoubleSpinBox>(e, "dblReal_2")->value(), 32.0);
    type(e, "txtCommand_0", "020a0b");  // typed in small letters
    type(e, "txtCommand_2", "0482000001");
    Find<QDoubleSpinBox>(e, "dblReal_3")->setValue(128.5);
    EXPECT_EQ(service.status(), 0);

    QTest::mouseClick(Find<QPushButton>(e, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(service.status(), 1);
    EXPECT_EQ(service.command1(), "020A0B");
    EXPECT_EQ(service.command2(), "");
    EXPECT_EQ(service.command3(), "0482000001");
    EXPECT_EQ(service.command4(), "");

    GraphShare back = block.Read();
    GraphShare expected = sent;
    expected.Params.IntParams[25] = 1;  // a graph event now
    expected.Params.RealParams[3] = 128.5;
    EXPECT_EQ(back, expected) << "untouched values come back exactly";
}

TEST_F(ZivloTest, CancelOrTheCloseBoxEndWithoutAResult) {
    for (bool closeBox : {false, true}) {
        service.ResetGraph();
        GraphEditor* e = open();
        type(e, "txtCommand_0", "020A0B");
        if (closeBox)
            e->close();
        else
            QTest::mouseClick(Find<QPushButton>(e, "cmdCancel"), Qt::LeftButton);
        EXPECT_FALSE(e->isVisible()) << closeBox;
        EXPECT_EQ(service.status(), -1) << closeBox;
        EXPECT_EQ(service.command1(), "") << closeBox;
        EXPECT_EQ(block.Read(), sent) << closeBox;
    }
}

TEST_F(ZivloTest, AnExchangeStartedAgainWhileTheWindowIsOpenStartsOver) {
    GraphEditor* e = open();
    Find<QDoubleSpinBox>(e, "dblReal_3")->setValue(7.0);
    GraphShare next = sent;
    next.MoveUnit = 8192;
    next.Params.RealParams[3] = 100.0;
    block.Write(next);
    open();
    EXPECT_EQ(Find<QLabel>(e, "lblMoveUnit")->text(), "8192");
    EXPECT_EQ(Find<QDoubleSpinBox>(e, "dblReal_3")->value(), 100.0);
    QTest::mouseClick(Find<QPushButton>(e, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(block.Read().MoveUnit, 8192);
    EXPECT_EQ(block.Read().Params.RealParams[3], 100.0);
}

TEST_F(ZivloTest, AMalformedCommandKeepsOkDisabled) {
    GraphEditor* e = open();
    auto* ok = Find<QPushButton>(e, "cmdOK");
    type(e, "txtCommand_1", "0201");  // count says two bytes follow, one does
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(Find<QLabel>(e, "lblError")->text().isEmpty());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(service.status(), 0);
    EXPECT_TRUE(e->isVisible());
    type(e, "txtCommand_1", "");
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(ZivloTest, ResetGraphForgetsTheMotionAndClosesTheWindow) {
    GraphEditor* e = open();
    type(e, "txtCommand_0", "020A0B");
    QTest::mouseClick(Find<QPushButton>(e, "cmdOK"), Qt::LeftButton);
    service.ShowGraph();
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(Find<QLineEdit>(e, "txtCommand_0")->text(), "020A0B") << "shows the last motion";

    QSignalSpy finished(&service, &GraphService::editingFinished);
    service.ResetGraph();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(service.status(), 0);
    EXPECT_EQ(service.command1(), "");
    service.ShowGraph();
    EXPECT_EQ(Find<QLineEdit>(e, "txtCommand_0")->text(), "");
}

TEST_F(ZivloTest, WithoutTheBlockItWorksOnDefaultsAndGivesNoResult) {
    block.Close();  // the tool's block is gone
    GraphEditor* e = open();
    EXPECT_EQ(Find<QLabel>(e, "lblMoveUnit")->text(), "1");
    EXPECT_EQ(Find<QDoubleSpinBox>(e, "dblReal_3")->value(), 64.0);
    QTest::mouseClick(Find<QPushButton>(e, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(service.status(), -1) << "the result could not be handed over";
    SharedBlock probe(name, SharedBlock::Mode::OpenExisting);
    EXPECT_FALSE(probe.Create()) << "the graph program never creates the block";
}

TEST(ZivloCommandText, WellFormedTexts) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"", true},
        {"0100", true},
        {"0900001F4006400007D0", true},
        {"0F000102030405060708090A0B0C0D0E", true},   // 32 characters
        {"10000102030405060708090A0B0C0D0E0F", false}, // 34 characters
        {"01", false},      // no code byte
        {"0001", false},    // count 0
        {"020A", false},    // count too big
        {"010A0B", false},  // count too small
        {"020a0b", false},  // small letters
        {"02 A0B", false},
        {"0G00", false},
        {"010", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckCommandText(QString::fromLatin1(c.text)).isEmpty(), c.ok) << c.text;
}

}  // namespace
}  // namespace zivlo
