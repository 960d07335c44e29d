// The operator of the command-line tool: messages and questions go to
// standard output, the progress to standard error.
#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <string>

#include "base/operator.h"

namespace lintor::cli {

// How questions are answered when no one-off answer is queued.
enum class AnswerPolicy {
    Yes,  // --yes
    No,   // --no, or no terminal to ask on
    Ask,  // ask on the terminal
};

// A message text as printed: every CR LF (and a lone CR) becomes a line break;
// any other control character is written in the escaped form of VisibleText,
// so that a text from a device or a file is shown, never obeyed by the terminal.
std::string PrintableText(const std::string& text);

// A text from a file or a device on one line: control characters (C0, DEL and
// the C1 range U+0080..U+009F) as "\r", "\n", "\t" or "\xHH" ("\u0080".."\u009F"
// for C1), bytes that are not UTF-8 as "\xHH".
std::string VisibleText(const std::string& text);

// A device's reply as printed: its CR LF line ends stay, every other control
// character is written as VisibleText writes it.
std::string ReplyText(const std::string& reply);

class CliOperator : public Operator {
public:
    // `in` is read only under AnswerPolicy::Ask. `progressOnTerminal`: redraw
    // one progress line in place. Otherwise a "progress n/max" line is printed
    // at most once per tenth of the maximum (and at the maximum), or at every
    // step with `progressEveryStep`.
    CliOperator(std::ostream& out, std::ostream& err, std::istream& in, AnswerPolicy policy,
                bool progressOnTerminal = false, bool progressEveryStep = false);

    Answer Show(const Message& message) override;
    void ProgressSetValue(float value) override;
    void ProgressShow() override;
    void ProgressHide() override;

    // The next question is answered with this, whatever the policy.
    void queueAnswer(Answer a) { queued_.push_back(a); }

    int messageCount() const { return messages_; }
    // How many questions were answered Yes.
    int yesAnswers() const { return yesAnswers_; }
    // True once a message with the error icon was shown.
    bool errorShown() const { return errorShown_; }
    // The texts of every message shown, in order.
    const std::deque<std::string>& texts() const { return texts_; }

private:
    Answer ask(const Message& message);
    void paragraph();

    std::ostream& out_;
    std::ostream& err_;
    std::istream& in_;
    AnswerPolicy policy_;
    bool tty_;
    bool everyStep_;
    int lastPrinted_ = 0;  // the last value printed as a line
    std::deque<Answer> queued_;
    int messages_ = 0;
    int yesAnswers_ = 0;
    bool errorShown_ = false;
    std::deque<std::string> texts_;
    bool progressVisible_ = false;
    int lastShown_ = -1;
};

}  // namespace lintor::cli
