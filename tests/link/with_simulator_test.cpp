// The link's device routines against the simulated device, in process and
// in virtual time: what the routines send must be what the device takes,
// and what it answers must read back as intended.
#include <device.h>
#include <gtest/gtest.h>

#include "link/identity.h"
#include "link/maintenance.h"
#include "link/modes.h"
#include "log/log_analysis.h"
#include "support/fake_operator.h"

namespace lintor {
namespace {

using test::FakeOperator;

// A transport whose far end is the simulated device. Time only passes in
// wait(); a reply arrives when its delay has passed.
class SimulatorTransport : public Transport {
public:
    // Keeps a reference, so the device must outlive the transport.
    explicit SimulatorTransport(orvosim::Device& device) : device_(device) {}

    // Opening never fails; the default OpenStatus reports success.
    OpenStatus open() override {
        open_ = true;
        return {};
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    int portNumber() const override { return port_; }
    void setPortNumber(int n) override { port_ = n; }

    // Feeds the text to the device at the current virtual time, and each reply is queued to become
    // readable after its delay. A reply with deafMs drops all writes until that long after it is
    // ready. Example: at 100 ms, a reply with delay 40 and deaf 500 is readable from 140, and
    // writes are dropped until 640.
    bool write(const std::string& text) override {
        if (!open_) return false;
        if (nowMs_ < deafUntilMs_) return true;  // the device is rebooting
        for (const orvosim::Reply& r : device_.Feed(text)) {
            long ready = nowMs_ + r.delayMs;
            pending_.push_back({ready, r.text});
            if (r.deafMs > 0) deafUntilMs_ = ready + r.deafMs;
        }
        return true;
    }
    // Drains queued replies in order while the front one is ready; a ready reply behind one that
    // is not yet ready waits with it.
    std::string readAll() override {
        std::string out;
        while (!pending_.empty() && pending_.front().readyMs <= nowMs_) {
            out += pending_.front().text;
            pending_.erase(pending_.begin());
        }
        return out;
    }
    // The only place time advances, so replies become readable through the waits the link makes
    // after each write.
    void wait(int ms) override { nowMs_ += ms; }

private:
    struct Pending {
        long readyMs;
        std::string text;
    };
    orvosim::Device& device_;
    std::vector<Pending> pending_;
    long nowMs_ = 0;
    // Writes before this time are swallowed but still reported as sent.
    long deafUntilMs_ = 0;
    bool open_ = false;
    int port_ = 1;
};

// Members are built in order: device, then the transport over it, then the link over the
// transport. PowerOn runs before every test.
struct WithSimulator : ::testing::Test {
    orvosim::Device device;
    SimulatorTransport port{device};
    Link link{port};
    FakeOperator op;
    void SetUp() override { device.PowerOn(); }
};

TEST_F(WithSimulator, IdentityAndVersionDialog) {
    ASSERT_EQ(device.mode(), orvosim::Mode::Normal);
    EXPECT_EQ(QueryDeviceMode(link), "NORMAL");
    EXPECT_EQ(GetDeviceVersion(link), 3);
    EXPECT_EQ(GetDeviceRevision(link), "A");
    CheckDeviceVersion(link, op);
    EXPECT_TRUE(op.messages.empty());

    // SetVersion enters SET to read version and sum, and the device must be back in NORMAL
    // afterwards.
    VersionInfo info = SetVersion(link);
    EXPECT_EQ(info.lblFirmVersion, orvosim::kFirmware);
    EXPECT_NE(info.lblFirmSUM, "SUM Unknown");
    EXPECT_EQ(device.mode(), orvosim::Mode::Normal);  // put back after the SET bracket
}

TEST(WithSimulatorFirmware, OlderFirmwareIsReported) {
    // A firmware text with major version 2 must produce exactly one operator message naming that
    // version.
    orvosim::Device device("ORVO-7000_2.10[A]");
    device.PowerOn();
    SimulatorTransport port(device);
    Link link(port);
    FakeOperator op;
    CheckDeviceVersion(link, op);
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_NE(op.messages[0].text.find("ORVO-7000バージョン:2"), std::string::npos);
}

TEST_F(WithSimulator, ModeChangesAndProbe) {
    // Set is repeated twice, so changing to the mode the device is already in must also succeed
    // without a message.
    for (Mode mode : {Mode::Set, Mode::Direct, Mode::Normal, Mode::Set, Mode::Set}) {
        const ModeChange change = changeDeviceMode(link, op, mode);
        EXPECT_EQ(change.status, "");
        EXPECT_TRUE(change.outcome.succeeded());
        // The link is told the new mode and reapplies its settings before the device is queried.
        link.setMode(mode);
        link.SetCommState();
        EXPECT_EQ(QueryDeviceMode(link), modeWord(mode));
    }
    EXPECT_TRUE(op.messages.empty());
    EXPECT_TRUE(probeConnection(link).connected);
}

TEST_F(WithSimulator, ResetAndFactoryInitialisation) {
    changeDeviceMode(link, op, Mode::Set);
    EXPECT_TRUE(ResetDevice(link, op).succeeded());
    // The factory reset asks for confirmation, and this queued Yes answers it.
    op.answers = {Answer::Yes};
    FactoryInitialize(link, op);
    EXPECT_EQ(op.texts(), (std::vector<std::string>{
                              "ORVO-7000をリセットしました。",
                              "この操作を行うとORVO-7000のイベント情報や設定など全ての情報"
                              "が消去されます。本当によろしいですか？",
                              "ORVO-7000の初期化に成功しました。"}));
}

TEST_F(WithSimulator, LastErrorAndLog) {
    ShowLastError(link, op);
    // Sent raw outside SET mode, so the device records error 9 for the next ShowLastError.
    link.SendCommand("VER\r\n", 40);  // refused outside SET mode
    ShowLastError(link, op);
    EXPECT_EQ(op.texts(),
              (std::vector<std::string>{"最新のORVO-7000のエラー：\r\nエラーなし",
                                        "最新のORVO-7000のエラー：\r\nError:9 "
                                        "現在のモードでは指定の処理を受け付けられません"}));

    // The log is read after the error, yet its text must not start with an error; it ends with the
    // analysis-complete line.
    std::string log = readLogText(link).message;
    EXPECT_EQ(log.rfind("Error:", 0), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - std::string("解析完了").size()), "解析完了");
}

}  // namespace
}  // namespace lintor
