// How the core talks to the person at the keyboard: message boxes,
// questions and the progress dialog. The GUI, the command-line tool and
// the tests each implement it.
#pragma once

#include <string>
#include <utility>

namespace lintor {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Question, Warning, Error, Information };
enum class Answer { Ok, Yes, No, Cancel };

struct Message {
    std::string text;  // UTF-8; line breaks are "\r\n"
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Answer defaultButton = Answer::Ok;  // Yes for YesNo/YesNoCancel unless stated
    std::string caption;                // empty: the program title
};

inline Message Info(std::string text) {
    Message m;
    m.text = std::move(text);
    return m;
}

class Operator {
public:
    virtual ~Operator() = default;

    // Shows a message (or asks a question) and returns the answer.
    virtual Answer Show(const Message& message) = 0;

    // Progress dialog frmProgress. Each call that changes what is shown
    // also repaints it (the thread is blocked between calls).
    virtual int ProgressMaximum() const { return 62; }
    virtual void ProgressSetValue(float value) = 0;
    virtual void ProgressShow() = 0;
    virtual void ProgressHide() = 0;
};

}  // namespace lintor
