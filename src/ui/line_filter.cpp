#include "ui/line_filter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QValidator>

namespace lintor {

namespace {

// A press this soon after the box got the focus is the click that gave it
// (the window manager may hand the focus over just before or after it).
constexpr qint64 kEntryClickMs = 1000;

// Refuses an edit whose inserted characters do not all pass the filter. Only
// what the edit adds is judged, so that a box loaded with other text can
// still be cleared and corrected.
class InsertValidator : public QValidator {
public:
    InsertValidator(QLineEdit* edit, const LineFilter* owner)
        : QValidator(edit), owner_(owner), old_(edit->text()) {
        // The box holds the edited text already when it asks: remember the
        // text it held before.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { old_ = t; });
    }

    State validate(QString& input, int& /*pos*/) const override {
        const EditSpan span = EditedSpan(old_, input);
        const QString inserted = input.mid(span.prefix, input.size() - span.prefix - span.suffix);
        return owner_->admits(inserted) ? Acceptable : Invalid;
    }

private:
    const LineFilter* owner_;
    QString old_;
};

}  // namespace

EditSpan EditedSpan(const QString& before, const QString& after) {
    EditSpan span;
    while (span.prefix < before.size() && span.prefix < after.size() &&
           before[span.prefix] == after[span.prefix]) {
        ++span.prefix;
    }
    while (span.suffix < before.size() - span.prefix && span.suffix < after.size() - span.prefix &&
           before[before.size() - 1 - span.suffix] == after[after.size() - 1 - span.suffix]) {
        ++span.suffix;
    }
    return span;
}

LineFilter::LineFilter(QLineEdit* edit, Options options)
    : QObject(edit), edit_(edit), options_(std::move(options)) {}

LineFilter* LineFilter::install(QLineEdit* edit, Options options) {
    auto* f = new LineFilter(edit, std::move(options));
    edit->installEventFilter(f);
    if (f->options_.filter) edit->setValidator(new InsertValidator(edit, f));
    return f;
}

bool LineFilter::admits(const QString& text) const {
    if (!options_.filter) return true;
    for (QChar c : text) {
        if (options_.filter(int(c.unicode())) == 0) return false;
    }
    return true;
}

bool LineFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            entering_ = false;
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (options_.onEnter) {
                    options_.onEnter();
                    return true;
                }
                return false;
            }
            const QString text = k->text();
            if (text.isEmpty() || !options_.filter) return false;  // navigation keys
            // Control characters are no typed characters: Backspace, Delete
            // (DEL on X11) and Tab edit or move as usual, and the shortcuts
            // (copy, paste, select all) are judged by what they insert.
            const char16_t first = text[0].unicode();
            if (text.size() == 1 && (first < 0x20 || first == 0x7F)) return false;
            return !admits(text);
        }
        case QEvent::FocusIn:
            if (options_.selectAllOnFocus) {
                edit_->selectAll();
                focusedAt_.start();
                // Again after the mouse press that gave the focus has placed the caret.
                QTimer::singleShot(0, edit_, [e = edit_] {
                    if (e->hasFocus()) e->selectAll();
                });
            }
            if (options_.onFocus) options_.onFocus();
            break;
        case QEvent::MouseButtonPress: {
            // A click that gives the box the focus, or brings its window back
            // with the box focused, enters the box.
            if (!options_.selectAllOnFocus) break;
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            entering_ = !edit_->hasFocus() || !edit_->isActiveWindow() ||
                        (focusedAt_.isValid() && focusedAt_.elapsed() < kEntryClickMs);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (entering_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                entering_ = false;
                // A selection dragged out by the operator stays.
                if (!edit_->hasSelectedText()) edit_->selectAll();
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace lintor
