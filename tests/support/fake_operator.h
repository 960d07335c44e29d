// Records every message and progress call; answers questions from a queue.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/operator.h"

namespace lintor::test {

// Stands in for the operator: it keeps every shown message and every progress call in order, and
// answers questions from a script.
class FakeOperator : public Operator {
public:
    std::vector<Message> messages;
    std::deque<Answer> answers;  // answers to questions, in order
    Answer defaultAnswer = Answer::No;
    std::vector<std::string> progress;  // "show", "hide", "value:<v>"
    std::vector<float> values;

    Answer Show(const Message& m) override {
        messages.push_back(m);
        // An Ok-only message answers Ok without using the queue, so queued answers are used by
        // real questions only.
        if (m.buttons == Buttons::Ok) return Answer::Ok;
        if (answers.empty()) return defaultAnswer;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ProgressSetValue(float v) override {
        values.push_back(v);
        // The text form drops the fraction, so 49.9 is kept as "value:49"; values keeps the exact
        // number.
        progress.push_back("value:" + std::to_string(static_cast<int>(v)));
    }
    void ProgressShow() override { progress.push_back("show"); }
    void ProgressHide() override { progress.push_back("hide"); }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.text);
        return out;
    }
};

}  // namespace lintor::test
