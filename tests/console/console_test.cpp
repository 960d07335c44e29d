#include <gtest/gtest.h>

#include "console/console.h"
#include "support/fake_transport.h"

namespace lintor {
namespace {

using test::FakeTransport;
using Calls = std::vector<FakeTransport::Call>;

TEST(Console, SendPutsTheDeviceInDirectModeThenSendsTheTextAsTyped) {
    FakeTransport port;
    port.responder = [](const std::string& text) {
        return text == "0301ff\r\n" ? std::string("0301ff\r\nERR 17\r\n> ") : std::string();
    };
    Link link(port);
    // Small letters stay small: nothing converts the text.
    EXPECT_EQ(SendDirectCommand(link, "0301ff"), "0301ff\r\nERR 17\r\n> ");
    EXPECT_EQ(port.calls, (Calls{{"\r\n", 20}, {"DIRECT\r\n", 40}, {"0301ff\r\n", 40}}));
}

TEST(Console, AnEmptyTextSendsCrLfAlone) {
    FakeTransport port;
    Link link(port);
    EXPECT_EQ(SendDirectCommand(link, ""), "");
    EXPECT_EQ(port.calls.back(), (FakeTransport::Call{"\r\n", 40}));
}

}  // namespace
}  // namespace lintor
