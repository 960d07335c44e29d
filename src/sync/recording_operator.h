// An operator that passes everything on and remembers the last message shown,
// so that a routine reporting yes or no can give its caller the message too.
#pragma once

#include <string>

#include "base/operator.h"

namespace lintor {

class RecordingOperator : public Operator {
public:
    explicit RecordingOperator(Operator& inner) : inner_(inner) {}

    Answer Show(const Message& message) override {
        last_ = message.text;
        return inner_.Show(message);
    }
    int ProgressMaximum() const override { return inner_.ProgressMaximum(); }
    void ProgressSetValue(float value) override { inner_.ProgressSetValue(value); }
    void ProgressShow() override { inner_.ProgressShow(); }
    void ProgressHide() override { inner_.ProgressHide(); }

    // The text of the last message shown through this operator, "" when none.
    const std::string& lastText() const { return last_; }

private:
    Operator& inner_;
    std::string last_;
};

}  // namespace lintor
