// A small stand-in for the device behind the fake transport: keeps its mode,
// answers the identity commands and the empty line; fixed replies for any
// other text can be set per command.
#pragma once

#include <map>
#include <string>

#include "support/fake_transport.h"

namespace lintor::test {

struct DeviceDouble {
    bool connected = true;
    std::string mode = "SET";
    std::string modeLine;  // line 2 of "MODE"; "" = "MODE:" + mode
    std::string verStatus = "OK";
    std::string verLine = "ORVO-7000 FW_3.03[A]";
    std::string sumStatus = "OK";
    std::string sumLine = "SUM=5A3C";
    std::map<std::string, std::string> replies;  // command text -> whole reply

    void attach(FakeTransport& port) {
        port.responder = [this](const std::string& text) { return answer(text); };
    }

    std::string answer(const std::string& text) {
        if (!connected) return "";
        if (auto it = replies.find(text); it != replies.end()) return it->second;
        std::string word = text.substr(0, text.size() - 2);
        if (word.empty()) return "\r\n\r\n> ";
        if (word == "MODE") {
            return "MODE\r\nOK\r\n" + (modeLine.empty() ? "MODE:" + mode : modeLine) + "\r\n> ";
        }
        if (word == "SET" || word == "DIRECT" || word == "NORMAL") {
            mode = word;
            return word + "\r\nOK\r\n> ";
        }
        if (word == "VER") return "VER\r\n" + verStatus + "\r\n" + verLine + "\r\n> ";
        if (word == "SUM") return "SUM\r\n" + sumStatus + "\r\n" + sumLine + "\r\n> ";
        return word + "\r\nERROR 07\r\n> ";
    }
};

}  // namespace lintor::test
