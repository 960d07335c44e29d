// What a device operation or a file operation came to, as its caller needs
// it: whether it succeeded, failed or was cancelled, and the message that was
// shown to the operator for it (empty when none was shown).
#pragma once

#include <string>
#include <utility>

namespace lintor {

enum class OutcomeKind { Succeeded, Failed, Cancelled };

struct Outcome {
    OutcomeKind kind = OutcomeKind::Succeeded;
    std::string message;

    static Outcome Succeeded(std::string message = {}) {
        return {OutcomeKind::Succeeded, std::move(message)};
    }
    static Outcome Failed(std::string message = {}) {
        return {OutcomeKind::Failed, std::move(message)};
    }
    static Outcome Cancelled(std::string message = {}) {
        return {OutcomeKind::Cancelled, std::move(message)};
    }

    bool succeeded() const { return kind == OutcomeKind::Succeeded; }
    bool failed() const { return kind == OutcomeKind::Failed; }
    bool cancelled() const { return kind == OutcomeKind::Cancelled; }
};

}  // namespace lintor
