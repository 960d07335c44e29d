/*
 * Exercises the editor's two device buttons. Register stores the edited record into the event
 * table and sends it with REGIST; test run sends RUN for the event number alone. DeviceEditor
 * gives the fake port a responder that returns a bare prompt for the empty line, ERROR 05 for any
 * line starting with refuse, and OK otherwise, while the fake operator records each message.
 */
#include "sync/editor_sync.h"

#include <gtest/gtest.h>

#include "support/fake_operator.h"
#include "support/fake_transport.h"

namespace lintor {
namespace {

struct DeviceEditor {
    AppState state;
    EventRecord record;  // the editor's form
    // Slot 7 is the event number these tests use.
    const EventRecord& stored() const { return state.gtypEvents[7]; }

    test::FakeTransport port;
    test::FakeOperator op;
    Link link{port};
    std::string refuse;  // command line (without CR LF) the device refuses

    DeviceEditor() {
        port.responder = [this](const std::string& text) -> std::string {
            // Drops the trailing CR LF each sent text carries, so refuse is matched against the
            // bare command.
            std::string line = text.substr(0, text.size() - 2);
            if (line.empty()) return "\r\n\r\n> ";
            if (!refuse.empty() && line.rfind(refuse, 0) == 0) return "echo\r\nERROR 05\r\n> ";
            return "echo\r\nOK\r\n> ";
        };
    }
};

TEST(EditorSync, RegisterStoresAndSends) {
    DeviceEditor ed;
    ed.record.Commands[0] = "0882001F4000002710";
    ed.record.Comment = "登録";
    RegistFromEditor(ed.record, ed.state, 7, ed.link, ed.op);
    EXPECT_TRUE(ed.state.gblnIsDataChanged);
    EXPECT_EQ(ed.stored().Comment, "登録");
    ASSERT_EQ(ed.port.calls.size(), 3u);
    EXPECT_EQ(ed.port.calls[0], (test::FakeTransport::Call{"\r\n", 20}));
    EXPECT_EQ(ed.port.calls[1], (test::FakeTransport::Call{"SET\r\n", 40}));
    // Only the command and the two-digit event number are fixed; the record's encoding is not
    // checked.
    EXPECT_EQ(ed.port.calls[2].text.rfind("REGIST 07 ", 0), 0u) << ed.port.calls[2].text;
    EXPECT_EQ(ed.op.texts(), std::vector<std::string>{"イベント登録完了。EventNo=7"});

    ed.refuse = "REGIST";
    RegistFromEditor(ed.record, ed.state, 7, ed.link, ed.op);
    ASSERT_EQ(ed.op.messages.size(), 2u);
    EXPECT_EQ(ed.op.messages[1].text.rfind(
                  "イベント登録中にエラーがありました。EventNo=7\r\nError:5 ", 0),
              0u)
        << ed.op.messages[1].text;
    // The refusal shows Error:5 from the ERROR 05 reply, with an OK button.
    EXPECT_EQ(ed.op.messages[1].buttons, Buttons::Ok);
}

TEST(EditorSync, TestRunRunsTheEventAsTheDeviceHoldsIt) {
    DeviceEditor ed;
    RunFromEditor(7, ed.link, ed.op);
    // Nothing is registered first: RUN 07 is the last line sent.
    EXPECT_EQ(ed.port.texts().back(), "RUN 07\r\n");
    EXPECT_EQ(ed.op.texts(), std::vector<std::string>{"イベント実行完了。EventNo=7"});

    ed.refuse = "RUN";
    RunFromEditor(7, ed.link, ed.op);
    EXPECT_EQ(ed.op.messages.back().text.rfind(
                  "イベント実行中にエラーがありました。EventNo=7\r\nError:5 ", 0),
              0u)
        << ed.op.messages.back().text;
}

TEST(EditorSync, DeviceButtonsRefuseAnEventOutsideTheTable) {
    DeviceEditor ed;
    // 0 and 63 lie outside the table, so both buttons fail before storing, sending or showing
    // anything.
    for (int n : {0, 63}) {
        EXPECT_TRUE(RegistFromEditor(ed.record, ed.state, n, ed.link, ed.op).failed());
        EXPECT_TRUE(RunFromEditor(n, ed.link, ed.op).failed());
    }
    EXPECT_FALSE(ed.state.gblnIsDataChanged);
    EXPECT_TRUE(ed.port.calls.empty());
    EXPECT_TRUE(ed.op.messages.empty());
}

}  // namespace
}  // namespace lintor
