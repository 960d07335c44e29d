// The console against the simulator on a pseudo-terminal, at the real
// line's timing: a device that streams output for seconds, and one that
// answers late, never hold up the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include "console/frm_direct.h"
#include "e2e/e2e_support.h"
#include "link/port_map.h"
#include "link/serial_transport.h"
#include "support/fake_operator.h"

namespace lintor::test {
namespace {

struct Timed {
    qint64 longestGapMs = 0;  // the longest time the event loop was held up
};

// Runs the event loop for `ms` while a 10 ms timer notes how late it gets.
Timed runLoop(int ms) {
    Timed t;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        t.longestGapMs = std::max(t.longestGapMs, now - last);
        last = now;
    });
    tick.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return t;
}

struct ConsoleOnPty {
    e2e::Sim sim;
    SerialTransport port;
    FakeOperator op;
    AppState state;
    Link link{port};
    WindowContext context{state, link, op, nullptr};
    std::unique_ptr<frmDirect> w;

    explicit ConsoleOnPty(const QStringList& faults) : sim(faults) {
        qputenv("LINTOR_COM1", QByteArray::fromStdString(sim.path()));
        port.setPortNumber(1);
        link.setMode(Mode::Direct);
        w = std::make_unique<frmDirect>(context);
        w->show();
        w->setReceivedText("> ");
        w->SetReceiveEnabled(true);
    }
    void send(const char* text) {
        w->findChild<QComboBox*>("cboCommand")->setEditText(text);
        w->findChild<QPushButton*>("cmdSend")->click();
    }
};

TEST(ConsoleTiming, AStreamingDeviceNeverHoldsUpTheWindow) {
    ConsoleOnPty c({"--stream", "3000"});
    ASSERT_TRUE(c.sim.started());
    c.send("03028000");
    const Timed t = runLoop(2500);
    const std::string& box = c.w->receivedText();
    EXPECT_NE(box.find("STREAM "), std::string::npos);
    EXPECT_LE(box.size(), 4096u);
    // 250 lines of about 12 characters arrived: the box holds its limit.
    EXPECT_GT(box.size(), 2000u);
    EXPECT_LT(t.longestGapMs, 250) << "the event loop was held up";
}

TEST(ConsoleTiming, ALateReplyArrivesThroughThePoll) {
    ConsoleOnPty c({"--late", "1000"});
    ASSERT_TRUE(c.sim.started());
    QElapsedTimer sendTime;
    sendTime.start();
    c.send("03028000");
    // Send blocks for its waits only (100 ms); the reply is not there yet.
    EXPECT_LT(sendTime.elapsed(), 400);
    EXPECT_EQ(c.w->receivedText(), "> ");
    const Timed t = runLoop(3500);
    EXPECT_NE(c.w->receivedText().find("03028000\r\nOK\r\n"), std::string::npos)
        << c.w->receivedText();
    EXPECT_LT(t.longestGapMs, 250);
}

TEST(ConsoleTiming, AfterAHangUpTheConsoleWorksWhenTheDeviceIsBack) {
    // The device hangs up after one Send (its three lines).
    auto c = std::make_unique<ConsoleOnPty>(QStringList{"--hangup-after", "3"});
    ASSERT_TRUE(c->sim.started());
    c->send("03028000");
    EXPECT_NE(c->w->receivedText().find("03028000\r\nOK\r\n"), std::string::npos);
    runLoop(800);  // the line goes dead; the poll finds the port gone
    c->w->setReceivedText("> ");
    c->send("03028000");
    EXPECT_EQ(c->w->receivedText(), "> ");  // Send adds nothing; no message
    EXPECT_TRUE(c->op.messages.empty());
    EXPECT_TRUE(c->w->findChild<QPushButton*>("cmdSend")->isEnabled());

    // Plugged back in (a device on the port again): the next Send goes through.
    e2e::Sim back;
    ASSERT_TRUE(back.started());
    qputenv("LINTOR_COM1", QByteArray::fromStdString(back.path()));
    c->send("03028000");
    EXPECT_NE(c->w->receivedText().find("03028000\r\nOK\r\n"), std::string::npos)
        << c->w->receivedText();
}

}  // namespace
}  // namespace lintor::test
