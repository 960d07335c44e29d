// The device operations the windows start, under each fault of a broken
// device, against the simulator's engine: the operation ends (the transport
// answers at once, so a hang would be a loop of the tool's own), shows its
// failure, leaves the table as its rules say, and the same operation works
// once the device is healthy again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <string>

#include "events/frm_regist.h"
#include "shell/frm_main.h"
#include "support/sim_device.h"
#include "support/ui_harness.h"

namespace lintor::test {
namespace {

// What a broken device does to each reply.
struct Fault {
    const char* name;
    std::function<std::string(const std::string& text, const std::string& reply)> apply;
};

const Fault kFaults[] = {
    {"silent", [](const std::string&, const std::string&) { return std::string(); }},
    {"garbage",
     [](const std::string&, const std::string&) { return std::string("\x1b[2J@#\x07\r\n?"); }},
    {"partial", [](const std::string&,
                   const std::string& reply) { return reply.substr(0, reply.size() / 3); }},
    {"error",
     [](const std::string& text, const std::string& reply) {
         // Every command but the empty line is refused.
         return text == "\r\n" ? reply : text.substr(0, text.size() - 2) + "\r\nERROR 0D\r\n> ";
     }},
};

struct WindowFaults : ::testing::Test {
    ShellHarness h;
    SimDevice sim;
    const Fault* fault = nullptr;

    void SetUp() override {
        h.registerWindows = RegisterWindows;
        h.port.responder = [this](const std::string& text) {
            const std::string reply = sim.answer(text);
            return fault ? fault->apply(text, reply) : reply;
        };
        h.start();
        // A device holding event 5, as a healthy registration leaves it.
        state().gtypEvents[5].Commands[0] = "0882001F4000002710";
        h.op.answers = {Answer::No};
        h.shell->regist()->cmdRegistClick();
        h.op.messages.clear();
    }
    AppState& state() { return h.shell->state; }
    template <class W>
    W* find(const char* window, const char* name) {
        QWidget* w = h.shell->window(window);
        return w ? w->findChild<W*>(name) : nullptr;
    }
    std::string lastMessage() const {
        return h.op.messages.empty() ? std::string() : h.op.messages.back().text;
    }
    bool anyMessageStartsWith(const std::string& prefix) const {
        for (const auto& m : h.op.messages) {
            if (m.text.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
};

struct Operation {
    const char* name;
    std::function<void(WindowFaults&)> run;
    // Whether what the operation left shows success.
    std::function<bool(WindowFaults&)> succeeded;
};

void openEditorOn(WindowFaults& t, int eventNo) {
    t.state().gintSelectedRow = eventNo;
    t.h.shell->regist()->cmdEditClick();
}

const Operation kOperations[] = {
    {"editor register",
     [](WindowFaults& t) {
         openEditorOn(t, 5);
         t.find<QPushButton>("frmEvents", "cmdRegist")->click();
     },
     [](WindowFaults& t) { return t.lastMessage() == "イベント登録完了。EventNo=5"; }},
    {"editor test-run",
     [](WindowFaults& t) {
         openEditorOn(t, 5);
         t.find<QPushButton>("frmEvents", "cmdRun")->click();
     },
     [](WindowFaults& t) { return t.lastMessage() == "イベント実行完了。EventNo=5"; }},
    {"settings register",
     [](WindowFaults& t) {
         t.h.op.answers = {Answer::No};
         t.h.shell->regist()->button("cmdORVO")->click();
         t.find<QPushButton>("frmORVO", "cmdRegist")->click();
     },
     [](WindowFaults& t) { return t.anyMessageStartsWith("登録完了。"); }},
    {"list acquire", [](WindowFaults& t) { t.h.shell->regist()->cmdAcquireClick(); },
     // Success: no failure shown, and the device's event in the table. (A failed
     // acquisition of the events leaves those it did not read empty and the
     // table changed, so that the next one offers to save it first.)
     [](WindowFaults& t) {
         for (const auto& m : t.h.op.messages) {
             if (m.text.find("失敗") != std::string::npos ||
                 m.text.find("Error:") != std::string::npos) {
                 return false;
             }
         }
         return t.state().gtypEvents[5].Commands[0] == "0882001F4000002710";
     }},
    {"log", [](WindowFaults& t) { t.h.shell->main()->menuItem("mnuFileErrorLog")->trigger(); },
     [](WindowFaults& t) {
         const QString text = t.find<QPlainTextEdit>("frmLog", "txtLog")
                                  ? t.find<QPlainTextEdit>("frmLog", "txtLog")->toPlainText()
                                  : QString();
         return !text.startsWith("Error:") && !text.isEmpty();
     }},
};

TEST_F(WindowFaults, EveryWindowOperationUnderEveryFault) {
    ASSERT_TRUE(h.shell->window("frmEvents"));
    for (const Operation& op : kOperations) {
        for (const Fault& f : kFaults) {
            SCOPED_TRACE(std::string(op.name) + " / " + f.name);
            fault = &f;
            h.op.messages.clear();
            op.run(*this);
            EXPECT_FALSE(op.succeeded(*this)) << lastMessage();
            // The device is healthy again: the same operation works.
            fault = nullptr;
            h.op.messages.clear();
            op.run(*this);
            EXPECT_TRUE(op.succeeded(*this)) << lastMessage();
            // The windows opened by the operation are closed again for the next cell.
            for (const char* w : {"frmEvents", "frmORVO", "frmLog"}) {
                if (QWidget* win = h.shell->window(w)) win->hide();
            }
        }
    }
    state().gblnIsDataChanged = false;
}

TEST_F(WindowFaults, ConsoleSendUnderEveryFaultThenHealthy) {
    h.shell->main()->optMode(1)->click();
    QComboBox* box = find<QComboBox>("frmDirect", "cboCommand");
    ASSERT_NE(box, nullptr);
    auto* receive = find<QPlainTextEdit>("frmDirect", "txtReceive");
    for (const Fault& f : kFaults) {
        SCOPED_TRACE(f.name);
        fault = &f;
        box->setEditText("03028000");
        find<QPushButton>("frmDirect", "cmdSend")->click();
        // What arrived is shown as the device sent it, and nothing else happens.
        EXPECT_TRUE(h.op.messages.empty()) << lastMessage();
        fault = nullptr;
        receive->setPlainText("");
        box->setEditText("03028000");
        find<QPushButton>("frmDirect", "cmdSend")->click();
        EXPECT_TRUE(receive->toPlainText().contains("OK")) << receive->toPlainText().toStdString();
    }
    h.shell->main()->optMode(0)->click();
}

// The graph exchange does not talk to the device: with the device gone (the
// probe has seen it silent) the result still lands in the table, and once the
// device is back the new event registers.
TEST_F(WindowFaults, GraphExchangeAfterTheDeviceHasVanished) {
    fault = &kFaults[0];  // silent
    h.shell->Probe();
    EXPECT_TRUE(state().gblnIsConfigChanged);
    frmRegist* r = h.shell->regist();
    r->grid()->setCurrentCell(6, 0);  // event 7
    r->button("cmdGraph")->click();
    h.graphScript.statuses = {1};
    h.graphScript.commands = {"0486400000", "", "", ""};
    h.shell->GraphTick();
    EXPECT_FALSE(r->tmrGraph()->isActive());
    EXPECT_EQ(state().gtypEvents[7].Commands[0], "0486400000");
    EXPECT_TRUE(h.op.messages.empty()) << lastMessage();

    fault = nullptr;
    openEditorOn(*this, 7);
    find<QPushButton>("frmEvents", "cmdRegist")->click();
    EXPECT_EQ(lastMessage(), "イベント登録完了。EventNo=7");
    const std::string view = sim.answer("VIEW 07\r\n");
    EXPECT_NE(view.find("EVENT07 : 01/01 : 86400000"), std::string::npos) << view;
    h.shell->window("frmEvents")->hide();
    state().gblnIsDataChanged = false;
}

}  // namespace
}  // namespace lintor::test
