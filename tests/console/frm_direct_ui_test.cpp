// The direct console: key rules, Send, history, the receive poll and its
// trim, the builder link, the resize rule, an unplugged device.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "console/frm_direct.h"
#include "support/fake_operator.h"
#include "support/sim_device.h"
#include "ui/ui_setup.h"

namespace lintor::test {
namespace {

// The builder as the console sees it: its calls, in order.
class RecordingBuilder : public QWidget, public CommandBuilderWindow {
public:
    explicit RecordingBuilder(std::vector<std::string>& calls) : calls_(calls) {}
    QWidget* widget() override { return this; }
    void SetCommandList(int context) override {
        calls_.push_back("SetCommandList " + std::to_string(context));
    }
    void SetParameter(const std::string& c) override { calls_.push_back("SetParameter " + c); }
    void SetPosition() override { calls_.push_back("SetPosition"); }
    bool SelectCommand(int) override { return false; }

private:
    std::vector<std::string>& calls_;
};

struct ConsoleFixture : ::testing::Test {
    FakeTransport port;
    SimDevice sim;
    FakeOperator op;
    AppState state;
    Link link{port};
    std::vector<std::string> builderCalls;
    std::unique_ptr<WindowRegistry> registry;
    frmDirect* w = nullptr;

    void SetUp() override {
        sim.attach(port);
        port.opened = true;
        registry = std::make_unique<WindowRegistry>(WindowContext{state, link, op, nullptr});
        registry->frmCommand.setFactory(
            [this](WindowContext&) { return new RecordingBuilder(builderCalls); });
        registry->frmDirect.setFactory([](WindowContext& c) { return new frmDirect(c); });
        w = static_cast<frmDirect*>(registry->console());
        w->show();
        builderCalls.clear();
    }
    void TearDown() override {
        registry->frmDirect.unload();
        registry->frmCommand.unload();
    }

    QComboBox* box() { return w->findChild<QComboBox*>("cboCommand"); }
    QLineEdit* edit() { return box()->lineEdit(); }
    QPushButton* button(const char* name) { return w->findChild<QPushButton*>(name); }
    QString shown() { return w->findChild<QPlainTextEdit*>("txtReceive")->toPlainText(); }
};

TEST_F(ConsoleFixture, LoadsWithTheBannerAndItsControls) {
    EXPECT_EQ(w->windowTitle(), "コマンド発行");
    EXPECT_EQ(w->receivedText(), ConsoleBanner());
    EXPECT_TRUE(shown().startsWith("ORVO-7000 Lintor Ver 3.03[A]\n"));
    EXPECT_TRUE(shown().endsWith("\n\n> "));
    EXPECT_FALSE(w->tmrReceive()->isActive());
    EXPECT_EQ(w->tmrReceive()->interval(), 100);
    EXPECT_FALSE(button("cmdList")->isVisible());
    for (const char* name : {"lblCommand", "cmdSend", "linStatic", "lblReceive", "cmdClear"}) {
        EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
    }
    EXPECT_FALSE(w->gblnIsCommandChanged);
    w->SetReceiveEnabled(true);
    EXPECT_TRUE(w->tmrReceive()->isActive());
    w->SetReceiveEnabled(false);
    EXPECT_FALSE(w->tmrReceive()->isActive());
}

TEST_F(ConsoleFixture, KeyRulesOfTheCommandBox) {
    // Ctrl+T in an empty box gives TEST (which the hex rule would refuse as typed).
    QTest::keyClick(box(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(box()->currentText(), "TEST");
    EXPECT_EQ(edit()->cursorPosition(), 4);

    box()->setEditText("");
    QTest::keyClicks(box(), "03zG-a f");  // only hex digits pass, small letters stay small
    EXPECT_EQ(box()->currentText(), "03af");
    box()->setEditText("");
    QTest::keyClicks(box(), QString(32, 'A'));
    QTest::keyClick(box(), Qt::Key_B);  // the 33rd is refused
    EXPECT_EQ(box()->currentText(), QString(32, 'A'));
    QTest::keyClick(box(), Qt::Key_Backspace);  // Backspace still works at 32
    EXPECT_EQ(box()->currentText(), QString(31, 'A'));

    // Pasted text: the hex digits only, at most 32.
    box()->setEditText("");
    QApplication::clipboard()->setText("03 02-80 zz00\n" + QString(40, 'c'));
    QTest::keyClick(box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box()->currentText(), "03028000" + QString(24, 'c'));
}

// The history never completes what is typed: Enter sends the box's text as
// it stands, and the length rule counts the text after the key replaces the
// selection.
TEST_F(ConsoleFixture, TypedTextIsSentAsTypedWithoutCompletionFromTheHistory) {
    const QString longest(32, 'C');
    for (const QString& sent : {longest, QString("03028000")}) {
        box()->setEditText(sent);
        button("cmdSend")->click();
    }
    EXPECT_EQ(box()->completer(), nullptr);

    box()->setFocus();
    edit()->selectAll();
    QTest::keyClicks(box(), "0302");
    EXPECT_EQ(box()->currentText(), "0302");
    port.calls.clear();
    QTest::keyClick(box(), Qt::Key_Return);
    ASSERT_FALSE(port.calls.empty());
    EXPECT_EQ(port.calls.back().text, "0302\r\n");

    // "0" is a prefix of nothing but the 32-character entry: no completion,
    // and the keys after it are taken.
    box()->setEditText("");
    QTest::keyClicks(box(), "0c");
    EXPECT_EQ(box()->currentText(), "0c");
    box()->setEditText("");
    QTest::keyClicks(box(), "C");
    EXPECT_EQ(box()->currentText(), "C");

    // A full box whose text is selected takes the key that replaces it.
    box()->setEditText(longest);
    edit()->selectAll();
    QTest::keyClick(box(), Qt::Key_1);
    EXPECT_EQ(box()->currentText(), "1");
    box()->setEditText(longest);
    edit()->setSelection(30, 2);
    QTest::keyClicks(box(), "123");  // "1" replaces the two; "3" would be the 33rd
    EXPECT_EQ(box()->currentText(), QString(30, 'C') + "12");
}

TEST_F(ConsoleFixture, SendPutsTheWholeReplyInTheBoxUnjudged) {
    w->setReceivedText("> ");
    QTest::keyClick(box(), Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(box(), Qt::Key_Return);  // Enter runs Send: TEST as typed
    EXPECT_EQ(port.calls, (std::vector<FakeTransport::Call>{
                              {"\r\n", 20}, {"DIRECT\r\n", 40}, {"TEST\r\n", 40}}));
    EXPECT_EQ(w->receivedText(), "> " + sim.answer("TEST\r\n"));
    // A command the device refuses: its own error line, as it wrote it; no message box.
    w->setReceivedText("> ");
    box()->setEditText("03029900");
    button("cmdSend")->click();
    const std::string after = w->receivedText();
    EXPECT_EQ(after.rfind("> 03029900\r\nERR ", 0), 0u) << after;
    EXPECT_TRUE(op.messages.empty());
    EXPECT_TRUE(button("cmdSend")->isEnabled());
    EXPECT_TRUE(box()->isEnabled());
    EXPECT_EQ(w->history(), (std::vector<std::string>{"03029900", "TEST"}));

    // A controller command the device takes: its reply, letter case as typed.
    port.calls.clear();
    box()->setEditText("03028000");
    button("cmdSend")->click();
    EXPECT_EQ(port.calls.back().text, "03028000\r\n");
    EXPECT_NE(w->receivedText().find("03028000\r\nOK\r\n"), std::string::npos) << w->receivedText();

    button("cmdClear")->click();
    EXPECT_EQ(w->receivedText(), "> ");
    EXPECT_EQ(shown(), "> ");
}

TEST_F(ConsoleFixture, HistoryKeepsTheLatestSevenSends) {
    for (int i = 1; i <= 8; ++i) {
        box()->setEditText(i == 5 ? "03" : QString("0%1").arg(i));
        button("cmdSend")->click();
    }
    const QStringList expected = {"08", "07", "06", "03", "04", "03", "02"};
    ASSERT_EQ(box()->count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(box()->itemText(i), expected[i]);
    EXPECT_EQ(box()->currentText(), "08");  // the box keeps what was sent
}

TEST_F(ConsoleFixture, ThePollAppendsAndTrimsToTheLimit) {
    const std::string box4000 = "S" + std::string(103, 'a') + "\n" + std::string(3895, 'b');
    ASSERT_EQ(box4000.size(), 4000u);
    const std::string incoming(200, 'n');
    w->setReceivedText(box4000);
    port.inject(incoming);
    w->ReceivePoll();
    // 104 characters go; the new start is a line feed, which goes too.
    EXPECT_EQ(w->receivedText(), box4000.substr(105) + incoming);

    w->setReceivedText(std::string(4000, 'x'));
    port.inject(incoming);
    w->ReceivePoll();
    EXPECT_EQ(w->receivedText(), std::string(3896, 'x') + incoming);

    // Nothing received, or the port closed: nothing changes.
    w->ReceivePoll();
    port.opened = false;
    port.inject("late");
    w->ReceivePoll();
    EXPECT_EQ(w->receivedText().size(), 4096u);
}

// While the device streams, the operator can select and read back: a
// selection and a view scrolled up stay on the same text, also when the box
// is trimmed at its start; at the bottom without a selection the view follows.
TEST_F(ConsoleFixture, ThePollKeepsTheOperatorsSelectionAndScrollPosition) {
    auto* txt = w->findChild<QPlainTextEdit*>("txtReceive");
    QScrollBar* bar = txt->verticalScrollBar();
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "LINE " + std::to_string(1000 + i) + "\r\n";
    w->setReceivedText(lines);
    QApplication::processEvents();
    ASSERT_EQ(bar->value(), bar->maximum());
    ASSERT_GT(bar->maximum(), 50);

    // At the bottom, nothing selected: the new text is shown at once.
    port.inject("STREAM 1\r\n");
    w->ReceivePoll();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(txt->textCursor().hasSelection());

    // A selection further up, the view scrolled to it.
    QTextCursor c = txt->document()->find("LINE 1050");
    txt->setTextCursor(c);
    bar->setValue(40);
    const int topLine = txt->cursorForPosition(QPoint(2, 2)).block().blockNumber();
    const QString topText = txt->document()->findBlockByNumber(topLine).text();
    // Enough to trim the start of the box: its first lines go.
    for (int i = 0; i < 5; ++i) {
        port.inject(std::string(400, 's') + "\r\n");
        w->ReceivePoll();
    }
    ASSERT_EQ(w->receivedText().size(), kReceiveLimit);
    EXPECT_EQ(txt->textCursor().selectedText(), "LINE 1050");
    const int nowTop = txt->cursorForPosition(QPoint(2, 2)).block().blockNumber();
    EXPECT_EQ(txt->document()->findBlockByNumber(nowTop).text(), topText);
    EXPECT_LT(bar->value(), bar->maximum());
    // What is shown is still what was received.
    QString expected = QString::fromLatin1(w->receivedText().c_str());
    expected.remove('\r');
    EXPECT_EQ(shown(), expected);
}

TEST_F(ConsoleFixture, TabLeavesTheCommandBoxAndDeleteEdits) {
    box()->setFocus();
    box()->setEditText("0280FF");
    edit()->setCursorPosition(4);
    // Delete as X11 gives it: the key with the text DEL (0x7F).
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    QApplication::sendEvent(box(), &del);
    EXPECT_EQ(box()->currentText(), "0280F");
    QTest::keyClick(box(), Qt::Key_Tab);
    EXPECT_NE(w->focusWidget(), box());
    EXPECT_NE(w->focusWidget(), edit());
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(w->focusWidget(), box());
    EXPECT_EQ(box()->currentText(), "0280F");
}

TEST_F(ConsoleFixture, AnUnpluggedDeviceAddsNothingAndTheConsoleWorksWhenItIsBack) {
    // Unplugged: the port cannot be opened and nothing answers.
    port.opened = false;
    port.openStatus.error = OpenError::NoSuchPort;
    w->setReceivedText("> ");
    box()->setEditText("03028000");
    button("cmdSend")->click();
    EXPECT_EQ(w->receivedText(), "> ");  // Send appends nothing
    EXPECT_TRUE(op.messages.empty());
    EXPECT_TRUE(button("cmdSend")->isEnabled());
    EXPECT_TRUE(box()->isEnabled());
    port.inject("noise");
    w->ReceivePoll();  // the port is closed: the poll finds nothing
    EXPECT_EQ(w->receivedText(), "> ");

    // Plugged back in: the next Send opens the port again.
    port.openStatus = {};
    button("cmdSend")->click();
    EXPECT_NE(w->receivedText().find("03028000\r\nOK\r\n"), std::string::npos) << w->receivedText();
}

TEST_F(ConsoleFixture, TheBuilderIsPointedAtTheConsoleAndWritesItsCommandBack) {
    box()->setEditText("03028000");
    builderCalls.clear();
    w->ShowBuilder();
    EXPECT_EQ(builderCalls,
              (std::vector<std::string>{"SetCommandList 1", "SetParameter 028000", "SetPosition"}));
    EXPECT_TRUE(registry->frmCommand.loaded()->widget()->isVisible());

    // Each change of the text goes to the builder, less the "03" header.
    box()->setEditText("");
    builderCalls.clear();
    QTest::keyClicks(box(), "038");
    EXPECT_EQ(builderCalls,
              (std::vector<std::string>{"SetParameter ", "SetParameter ", "SetParameter 8"}));

    // The builder's "登録": "03" + its command, without reloading the builder.
    builderCalls.clear();
    w->SetCommandFromBuilder("0284");
    EXPECT_EQ(box()->currentText(), "030284");
    w->SetCommandFromBuilder("");
    EXPECT_EQ(box()->currentText(), "");
    EXPECT_TRUE(builderCalls.empty());
    EXPECT_FALSE(w->gblnIsCommandChanged);
}

TEST_F(ConsoleFixture, ResizeStretchesAndNarrowingTakesTheStretchBack) {
    QWidget* cbo = box();
    auto* txt = w->findChild<QPlainTextEdit*>("txtReceive");
    auto* line = w->findChild<QFrame*>("linStatic");
    QWidget* send = button("cmdSend");
    QWidget* clear = button("cmdClear");
    const QSize load = w->size();
    const QRect cbo0 = cbo->geometry(), txt0 = txt->geometry(), line0 = line->geometry(),
                send0 = send->geometry(), clear0 = clear->geometry();

    w->resize(load.width() + 100, load.height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(cbo->width(), cbo0.width() + 100);
    EXPECT_EQ(txt->width(), txt0.width() + 100);
    EXPECT_EQ(line->geometry().right(), line0.right() + 100);
    EXPECT_EQ(send->x(), send0.x() + 100);
    EXPECT_EQ(txt->height(), txt0.height() + 50);
    EXPECT_EQ(clear->y(), clear0.y() + 50);

    // Narrowed and lowered again, even below the load size: the window stops
    // at its load size and every control is back where it was, the buttons
    // in view.
    w->resize(load.width() + 40, load.height() + 20);
    QApplication::processEvents();
    EXPECT_EQ(send->x(), send0.x() + 40);
    w->resize(load.width() - 100, load.height() - 100);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), load);
    EXPECT_EQ(cbo->geometry(), cbo0);
    EXPECT_EQ(txt->geometry(), txt0);
    EXPECT_EQ(line->geometry(), line0);
    EXPECT_EQ(send->geometry(), send0);
    EXPECT_EQ(clear->geometry(), clear0);
}

}  // namespace
}  // namespace lintor::test
