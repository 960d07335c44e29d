/*
 * Makes device and file text safe to print and implements the command-line operator, which prints
 * messages as paragraphs on the output stream, answers questions and draws progress on the error
 * stream. AppendVisible is the shared escaper, and PrintableText, VisibleText and ReplyText differ
 * only in how they treat line ends. Show counts each message, records its text and the error flag,
 * and hands any message with more than an OK button to ask. The progress methods share
 * progressVisible_ and lastShown_ with Show, so that a message breaks the terminal progress line
 * and the next step draws it again.
 */
#include "cli/cli_operator.h"

#include <cctype>
#include <cmath>
#include <istream>
#include <ostream>

#include "files/cp932.h"

namespace lintor::cli {
namespace {

// The word echoed after "-> " once a question is answered; the empty string is reached only for a
// value outside the four enumerators.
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

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

// Appends the visible form of the character at text[i] and gives its length.
std::size_t AppendVisible(std::string& out, const std::string& text, std::size_t i) {
    // The byte is read as unsigned so that bytes from 0x80 up compare as high values; a C0 control
    // or DEL takes one byte, e.g. 0x1B becomes "\x1B".
    const unsigned char c = static_cast<unsigned char>(text[i]);
    auto hex = [&](unsigned char b) {
        out += "\\x";
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    };
    if (c < 0x20 || c == 0x7F) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            hex(c);
        return 1;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
        return 1;
    }
    // When Utf8CharLength gives 0, only the lead byte is escaped and the scan moves on by one, so
    // the bytes after it are examined afresh.
    const std::size_t len = Utf8CharLength(text, i);
    if (len == 0) {
        hex(c);
        return 1;
    }
    if (len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
        const unsigned char cp = static_cast<unsigned char>(text[i + 1]);
        out += "\\u00";
        out += kHexDigits[cp >> 4];
        out += kHexDigits[cp & 15];
        return 2;
    }
    // Any other complete multi-byte character is copied unchanged.
    out.append(text, i, len);
    return len;
}

}  // namespace

std::string PrintableText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // CR LF and a lone CR each become one line break, e.g. "a\r\nb\rc" gives "a\nb\nc".
        if (text[i] == '\r') {
            out += '\n';
            i += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else if (text[i] == '\n') {
            out += '\n';
            ++i;
        } else {
            i += AppendVisible(out, text, i);
        }
    }
    return out;
}

std::string VisibleText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Unlike PrintableText, line ends are escaped too, so the result stays on one line.
    for (std::size_t i = 0; i < text.size();) i += AppendVisible(out, text, i);
    return out;
}

std::string ReplyText(const std::string& reply) {
    std::string out;
    out.reserve(reply.size());
    for (std::size_t i = 0; i < reply.size();) {
        // Only the complete CR LF pair stays raw; a lone CR or LF is escaped as "\r" or "\n".
        if (reply.compare(i, 2, "\r\n") == 0) {
            out += "\r\n";
            i += 2;
        } else {
            i += AppendVisible(out, reply, i);
        }
    }
    return out;
}

CliOperator::CliOperator(std::ostream& out, std::ostream& err, std::istream& in,
                         AnswerPolicy policy, bool progressOnTerminal, bool progressEveryStep)
    : out_(out),
      err_(err),
      in_(in),
      policy_(policy),
      tty_(progressOnTerminal),
      everyStep_(progressEveryStep) {}

void CliOperator::paragraph() {
    // A blank line goes before every message but the first, so each message stands as its own
    // paragraph.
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
    // A message with only an OK button is never asked and yields Ok.
    if (message.buttons != Buttons::Ok) a = ask(message);
    if (a == Answer::Yes) ++yesAnswers_;
    out_ << std::flush;
    // lastShown_ of -1 matches no value, so the next ProgressSetValue redraws the bar even if the
    // value has not changed.
    if (progressVisible_ && tty_) lastShown_ = -1;  // redraw on the next step
    return a;
}

Answer CliOperator::ask(const Message& message) {
    const bool cancel = message.buttons == Buttons::YesNoCancel;
    Answer a = Answer::No;
    // Queued answers come before the policy and are used up one per question, in order.
    if (!queued_.empty()) {
        a = queued_.front();
        queued_.pop_front();
    } else if (policy_ == AnswerPolicy::Yes) {
        a = Answer::Yes;
    } else if (policy_ == AnswerPolicy::No) {
        a = Answer::No;
    } else {
        // A default of Ok counts as Yes; e.g. a Yes/No question with default Ok shows "[Y/n]".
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
            // Only the first non-blank character counts, in any case; a blank line takes the
            // default, and any other character declines (Cancel where it is offered).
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
    // A Cancel on a Yes/No question, from the queue or the default, is turned into No.
    if (a == Answer::Cancel && !cancel) a = Answer::No;
    out_ << "-> " << AnswerWord(a) << '\n';
    return a;
}

void CliOperator::ProgressShow() {
    progressVisible_ = true;
    lastShown_ = -1;
    lastPrinted_ = 0;
}

void CliOperator::ProgressSetValue(float value) {
    if (!progressVisible_) return;
    const int max = ProgressMaximum();
    // The value is rounded and clamped to 0..max; e.g. 12.6 with max 50 becomes 13.
    int v = static_cast<int>(std::lround(value));
    if (v < 0) v = 0;
    if (v > max) v = max;
    // An unchanged value draws nothing, in either mode.
    if (v == lastShown_) return;
    lastShown_ = v;
    if (tty_) {
        const int width = 31;
        // The bar is 31 cells wide; e.g. 13 of 50 fills 13*31/50 = 8 cells.
        const int filled = max > 0 ? v * width / max : 0;
        err_ << "\r[" << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << v
             << '/' << max << std::flush;
    } else if (everyStep_ || v == max || (max > 0 && v * 10 / max > lastPrinted_ * 10 / max)) {
        lastPrinted_ = v;
        err_ << "progress " << v << '/' << max << '\n' << std::flush;
    }
}

void CliOperator::ProgressHide() {
    // The closing line break is written only if a bar was drawn since the last show or message.
    if (progressVisible_ && tty_ && lastShown_ >= 0) err_ << '\n' << std::flush;
    progressVisible_ = false;
    lastShown_ = -1;
}

}  // namespace lintor::cli
