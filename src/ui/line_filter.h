// Per-key filtering of a text box, for typed keys and for pasted or dropped
// text alike: each typed character goes through the filter (0 = discarded);
// text inserted in one piece (a paste, a drop, an input method) is refused
// as a whole when any of its characters fails the filter. Editing keys
// (Backspace, Delete, the arrows) and Tab always work.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

class QLineEdit;
class QString;

namespace lintor {

// Where an edit changed a box's text: the edited text keeps the first
// `prefix` and the last `suffix` characters of the text before it, and what
// lies between them is what the edit inserted.
struct EditSpan {
    qsizetype prefix = 0;
    qsizetype suffix = 0;
};
EditSpan EditedSpan(const QString& before, const QString& after);

class LineFilter : public QObject {
public:
    // The key to keep for a typed character code, 0 to discard it.
    using Filter = std::function<int(int key)>;

    struct Options {
        Filter filter;                  // empty: every key passes
        std::function<void()> onEnter;  // Enter pressed: called and the key discarded
        // Entering the box selects its whole text: by keyboard, and by a
        // click into it, also a click that brings its window back.
        bool selectAllOnFocus = false;
        std::function<void()> onFocus;  // called when the box gets the focus
    };

    // Installs the filter on the box (owned by the box).
    static LineFilter* install(QLineEdit* edit, Options options);

    // Whether every character of the text passes the filter.
    bool admits(const QString& text) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LineFilter(QLineEdit* edit, Options options);
    QLineEdit* edit_;
    Options options_;
    // The box is being entered by a click: its whole text is selected when
    // the button goes up (unless the click dragged out a selection).
    bool entering_ = false;
    QElapsedTimer focusedAt_;  // when the box last got the focus
};

}  // namespace lintor
