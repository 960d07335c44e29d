#include "cli/cli_operator.h"

#include <cctype>
#include <cmath>
#include <istream>
#include <ostream>

namespace lintor::cli {
namespace {

const char* AnswerWord(Answer a) {
    switch (a) {
        case Answer::Ok:
            return "OK";
        case Answer::Yes:
            return "Yes";
        case Answer::No:
            return "No";
        case Answer::Cancel:
            return "Cancel";
    }
    return "";
}

}  // namespace

std::string PrintableText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

CliOperator::CliOperator(std::ostream& out, std::ostream& err, std::istream& in,
                         AnswerPolicy policy, bool progressOnTerminal)
    : out_(out), err_(err), in_(in), policy_(policy), tty_(progressOnTerminal) {}

void CliOperator::paragraph() {
    if (messages_ > 0) out_ << '\n';
    ++messages_;
}

Answer CliOperator::Show(const Message& message) {
    // Keep the progress line apart from the message on a shared terminal.
    if (progressVisible_ && tty_) err_ << '\n' << std::flush;
    paragraph();
    texts_.push_back(message.text);
    if (message.icon == Icon::Error) errorShown_ = true;
    out_ << PrintableText(message.text) << '\n';
    Answer a = Answer::Ok;
    if (message.buttons != Buttons::Ok) a = ask(message);
    out_ << std::flush;
    if (progressVisible_ && tty_) lastShown_ = -1;  // redraw on the next step
    return a;
}

Answer CliOperator::ask(const Message& message) {
    const bool cancel = message.buttons == Buttons::YesNoCancel;
    Answer a = Answer::No;
    if (!queued_.empty()) {
        a = queued_.front();
        queued_.pop_front();
    } else if (policy_ == AnswerPolicy::Yes) {
        a = Answer::Yes;
    } else if (policy_ == AnswerPolicy::No) {
        a = Answer::No;
    } else {
        const Answer dflt =
            message.defaultButton == Answer::Ok ? Answer::Yes : message.defaultButton;
        out_ << (cancel ? "Yes, No or Cancel" : "Yes or No") << " ["
             << (dflt == Answer::Yes  ? "Y/n"
                 : dflt == Answer::No ? "y/N"
                                      : "y/n")
             << (cancel ? "/c" : "") << "]? " << std::flush;
        std::string line;
        if (!std::getline(in_, line)) {
            out_ << '\n';
            a = cancel ? Answer::Cancel : Answer::No;  // end of input declines
        } else {
            char c = 0;
            for (char ch : line) {
                if (!std::isspace(static_cast<unsigned char>(ch))) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    break;
                }
            }
            if (c == 'y')
                a = Answer::Yes;
            else if (c == 'n')
                a = Answer::No;
            else if (c == 'c' && cancel)
                a = Answer::Cancel;
            else if (c == 0)
                a = dflt;
            else
                a = cancel ? Answer::Cancel : Answer::No;
        }
    }
    if (a == Answer::Cancel && !cancel) a = Answer::No;
    out_ << "-> " << AnswerWord(a) << '\n';
    return a;
}

void CliOperator::ProgressShow() {
    progressVisible_ = true;
    lastShown_ = -1;
}

void CliOperator::ProgressSetValue(float value) {
    if (!progressVisible_) return;
    const int max = ProgressMaximum();
    int v = static_cast<int>(std::lround(value));
    if (v < 0) v = 0;
    if (v > max) v = max;
    if (v == lastShown_) return;
    lastShown_ = v;
    if (tty_) {
        const int width = 31;
        const int filled = max > 0 ? v * width / max : 0;
        err_ << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << v
             << '/' << max << std::flush;
    } else {
        err_ << "progress " << v << '/' << max << '\n' << std::flush;
    }
}

void CliOperator::ProgressHide() {
    if (progressVisible_ && tty_ && lastShown_ >= 0) err_ << '\n' << std::flush;
    progressVisible_ = false;
    lastShown_ = -1;
}

}  // namespace lintor::cli
