// What the fuzz targets share: a device line that answers every written text
// with the next reply of the input, an operator that records what it is
// shown, and a check that stops the run with a message when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/operator.h"
#include "link/link.h"
#include "link/transport.h"

namespace lintor::fuzz {

// A failed property: prints what failed and aborts, so that libFuzzer keeps
// the input as a crash.
[[noreturn]] inline void fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}
#define FUZZ_CHECK(cond)                                              \
    do {                                                              \
        if (!(cond)) ::lintor::fuzz::fail(__FILE__, __LINE__, #cond); \
    } while (0)

// The input cut into replies at every NUL byte: the device's answers, in order.
inline std::vector<std::string> SplitReplies(const uint8_t* data, std::size_t size) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            out.emplace_back();
        } else {
            out.back() += static_cast<char>(data[i]);
        }
    }
    return out;
}

// Answers the n-th written text with the n-th reply, then with nothing.
class ScriptedLine : public Transport {
public:
    explicit ScriptedLine(std::vector<std::string> replies) : replies_(std::move(replies)) {}
    OpenStatus open() override {
        open_ = true;
        return {};
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    int portNumber() const override { return 1; }
    void setPortNumber(int) override {}
    bool write(const std::string& text) override {
        written.push_back(text);
        if (next_ < replies_.size()) rx_ += replies_[next_++];
        return true;
    }
    std::string readAll() override {
        std::string out;
        out.swap(rx_);
        return out;
    }
    void wait(int) override {}

    std::vector<std::string> written;

private:
    std::vector<std::string> replies_;
    std::size_t next_ = 0;
    std::string rx_;
    bool open_ = true;
};

// Records every message; answers Yes to questions.
class RecordingOperator : public Operator {
public:
    Answer Show(const Message& m) override {
        texts.push_back(m.text);
        return m.buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    void ProgressSetValue(float) override {}
    void ProgressShow() override {}
    void ProgressHide() override {}
    std::vector<std::string> texts;
};

inline bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}
inline bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Valid UTF-8 throughout (every text the tool shows must be).
bool IsUtf8(std::string_view s);

}  // namespace lintor::fuzz
