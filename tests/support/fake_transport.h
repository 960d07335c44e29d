// A scripted transport for tests: records every (text, wait) pair and
// answers instantly, either from a responder function or from a queue.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/transport.h"

namespace lintor::test {

class FakeTransport : public Transport {
public:
    struct Call {
        std::string text;
        int waitMs = -1;  // -1 until a wait follows the write
        bool operator==(const Call&) const = default;
    };

    // Reply for a written text. Checked first; when it is empty the queue
    // is used; when that is empty the reply is "".
    std::function<std::string(const std::string& text)> responder;
    std::deque<std::string> replies;

    std::vector<Call> calls;
    std::vector<std::string> events;  // "open", "close", "write:<text>", "wait:<ms>", "read"
    OpenStatus openStatus;            // what open() answers
    int port = 1;
    bool opened = false;
    bool failWrites = false;

    OpenStatus open() override {
        events.push_back("open");
        if (openStatus.ok()) opened = true;
        return openStatus;
    }
    void close() override {
        events.push_back("close");
        opened = false;
    }
    bool isOpen() const override { return opened; }
    int portNumber() const override { return port; }
    void setPortNumber(int n) override { port = n; }

    bool write(const std::string& text) override {
        events.push_back("write:" + text);
        calls.push_back({text, -1});
        if (failWrites || !opened) return false;
        if (responder) {
            rx_ += responder(text);
        } else if (!replies.empty()) {
            rx_ += replies.front();
            replies.pop_front();
        }
        return true;
    }
    std::string readAll() override {
        events.push_back("read");
        std::string out;
        out.swap(rx_);
        return out;
    }
    void wait(int ms) override {
        events.push_back("wait:" + std::to_string(ms));
        if (!calls.empty() && calls.back().waitMs < 0) calls.back().waitMs = ms;
    }

    // Puts text into the receive buffer as if the device had sent it unasked.
    void inject(const std::string& text) { rx_ += text; }

    // Just the written texts, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.text);
        return out;
    }

private:
    std::string rx_;
};

}  // namespace lintor::test
