// A scripted device for the synchronisation tests: answers "OK" to every
// command unless a reply was set for that command line.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "link/link.h"
#include "model/app_state.h"
#include "support/fake_operator.h"
#include "support/fake_transport.h"

namespace lintor::test {

// A reply: the echoed line, the status "OK", data lines, then the prompt.
inline std::string okReply(std::initializer_list<std::string> data = {}) {
    std::string r = "echo\r\nOK\r\n";
    for (const auto& line : data) r += line + "\r\n";
    return r + "> ";
}
// A refusal with a device error code given as two hex digits.
inline std::string errorReply(const std::string& code) {
    return "echo\r\nERROR " + code + "\r\n> ";
}

class SyncTest : public ::testing::Test {
protected:
    FakeTransport port;
    FakeOperator op;
    Link link{port};
    AppState state;

    // Replies by command line (without CR LF); "" means no answer at all.
    std::map<std::string, std::string> answers;
    bool silent = false;  // no device on the line

    void SetUp() override {
        // Reading the detailed settings gives the start values.
        for (const char* item : {"00", "01", "02", "03", "04", "05", "06"}) {
            answers[std::string("CONFIG ") + item] =
                okReply({std::string("READ : ") + item + "[00]"});
        }
        answers["CONFIG 07"] = okReply({"READ : 07[0001]"});
        port.responder = [this](const std::string& text) -> std::string {
            std::string line = text.substr(0, text.size() - 2);
            if (silent) return "";
            if (auto it = answers.find(line); it != answers.end()) return it->second;
            if (line.empty()) return "\r\n\r\n> ";
            return okReply();
        };
    }

    // Written command lines without their CR LF.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& t : port.texts()) out.push_back(t.substr(0, t.size() - 2));
        return out;
    }
};

}  // namespace lintor::test
