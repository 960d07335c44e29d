// The log window against the simulator's device engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "commands/decode.h"
#include "log/frm_log.h"
#include "support/fake_operator.h"
#include "support/sim_device.h"
#include "ui/ui_setup.h"

namespace lintor::test {
namespace {

// link is built from port, and context holds references to state, link and op, so all of them must
// outlive w. The window is created in SetUp only after the simulator is attached.
struct LogFixture : ::testing::Test {
    FakeTransport port;
    SimDevice sim;
    FakeOperator op;
    AppState state;
    Link link{port};
    WindowContext context{state, link, op, nullptr};
    std::unique_ptr<frmLog> w;
    QTemporaryDir dir;

    void SetUp() override {
        sim.attach(port);
        w = std::make_unique<frmLog>(context);
    }
    // The simulated device with these log entries, oldest first.
    void deviceLog(const QString& entries) {
        const QString path = dir.filePath("device.state");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("ORVO-7000 SIMULATOR STATE 1\nLOG " + entries + "\n").toUtf8());
        f.close();
        std::string error;
        ASSERT_TRUE(sim.device.Load(path.toStdString(), &error)) << error;
    }
    QString text() { return w->findChild<QPlainTextEdit*>("txtLog")->toPlainText(); }
};

// Thirteen four-digit entries give thirteen lines, and the closing line makes fourteen. The entry
// codes on their own lines and ERROR are shown as the decoders print them. SetLog sends the empty
// line with 20 ms and then LOG with 240 ms.
TEST_F(LogFixture, TheEntriesOfTheDeviceLogAnalysed) {
    deviceLog("8005 2005 1084 E080 F02A F017 F010 11F7 11E1 2009 3312 FF09 4000");
    EXPECT_EQ(w->windowTitle(), "ログウィンドウ");
    w->SetLog();
    EXPECT_EQ(port.calls, (std::vector<FakeTransport::Call>{{"\r\n", 20}, {"LOG\r\n", 240}}));
    const QStringList lines = text().split('\n');
    const QStringList expected = {
        "イベント5 開始",
        "カテゴリ種別：JOG",
        "コマンド発行：" + toQt(DecodeCommand(0x84)),
        "コマンド発行をパス：" + toQt(DecodeCommand(0x80)),
        "パラメータ異常：不明なエラーコード：42",
        "パラメータ異常：(自由曲線)コマンドヘッダが間違っています",
        "パラメータ異常：(自由曲線)コマンドヘッダが間違っています",
        "エラーレスポンス：登録失敗レスポンス",
        "エラーレスポンス：不明なレスポンスコード：225",
        "カテゴリ種別：不明",
        "不明なカテゴリ：33:12",
        "エラー発生：" + toQt(ErrorCodeToStr(9)),
        "イベント終了",
        "解析完了",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(w->findChild<QPlainTextEdit*>("txtLog")->isVisibleTo(w.get()));
}

TEST_F(LogFixture, IncompleteAndMissingRepliesGiveTheErrorAlone) {
    // The device's reply cut after its 18th line.
    port.responder = [this](const std::string& t) {
        // After 18 passes, at points just past the 18th CR LF; cutting at at - 2 keeps 18 lines
        // without the final CR LF, one line short of a full log reply.
        std::string reply = sim.answer(t);
        if (t != "LOG\r\n") return reply;
        std::size_t at = 0;
        for (int i = 0; i < 18; ++i) at = reply.find("\r\n", at) + 2;
        return reply.substr(0, at - 2);
    };
    w->SetLog();
    EXPECT_EQ(text(), "Error:受信ログデータ不完全");

    // A silent device.
    port.responder = [](const std::string&) { return std::string(); };
    // Refresh reads the device again and replaces the text instead of appending to it.
    w->findChild<QPushButton*>("cmdRefresh")->click();
    EXPECT_EQ(text(), "Error:0 ORVO-7000からの応答がありません");

    // The device back: refresh reads it again; an empty log is just the end line.
    sim.attach(port);
    w->findChild<QPushButton*>("cmdRefresh")->click();
    EXPECT_EQ(text(), "解析完了");
    // Failures are shown in the text box, never as operator messages.
    EXPECT_TRUE(op.messages.empty());
}

// OK only hides the window. On resize the text box grows with the window, OK keeps its x and moves
// down, and Refresh keeps its offset from the right edge. Example: growing by 80 by 40 moves
// Refresh by (80, 40) and OK by (0, 40).
TEST_F(LogFixture, OkHidesAndResizeKeepsTheButtonsAtTheirEdges) {
    w->show();
    w->findChild<QPushButton*>("cmdOK")->click();
    EXPECT_FALSE(w->isVisible());

    auto* txt = w->findChild<QPlainTextEdit*>("txtLog");
    QWidget* ok = w->findChild<QWidget*>("cmdOK");
    QWidget* refresh = w->findChild<QWidget*>("cmdRefresh");
    const QSize design = w->size(), txt0 = txt->size();
    const int top0 = ok->y(), ok0 = ok->x(), refresh0 = refresh->x();
    w->resize(design.width() + 80, design.height() + 40);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(txt->size(), QSize(txt0.width() + 80, txt0.height() + 40));
    EXPECT_EQ(ok->pos(), QPoint(ok0, top0 + 40));
    // cmdRefresh keeps to the right edge.
    EXPECT_EQ(refresh->pos(), QPoint(refresh0 + 80, top0 + 40));
    // Never smaller than designed, so that both buttons stay in view.
    w->resize(design.width() - 50, design.height() - 50);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), design);
    EXPECT_EQ(txt->size(), txt0);
    EXPECT_EQ(ok->pos(), QPoint(ok0, top0));
    EXPECT_EQ(refresh->pos(), QPoint(refresh0, top0));
}

}  // namespace
}  // namespace lintor::test
