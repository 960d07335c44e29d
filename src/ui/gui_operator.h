// Message boxes and the progress dialog: the windowed face of lintor::Operator.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "base/operator.h"

namespace lintor {

// The progress box as the operator drives it (frmProgress).
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual QWidget* widget() = 0;
    virtual int maximum() const = 0;
    virtual void setValue(float value) = 0;
    virtual void showNow() = 0;
    virtual void hideNow() = 0;
};

class GuiOperator : public Operator {
public:
    GuiOperator() = default;

    // The progress box; held by a guarded pointer, so that a box deleted
    // while an operation still reports progress is simply no longer shown.
    void setProgressWindow(ProgressView* progress) {
        progress_ = progress;
        guard_ = progress ? progress->widget() : nullptr;
    }

    // A message box built as Show would show it: text, buttons, default
    // button, icon and caption (the program title when the message has none).
    static std::unique_ptr<QMessageBox> BuildBox(const Message& message, QWidget* parent = nullptr);
    // The operator's answer for the button that closed a box built by BuildBox.
    static Answer ToAnswer(QMessageBox::StandardButton button, Buttons buttons);

    Answer Show(const Message& message) override;

    int ProgressMaximum() const override;
    void ProgressSetValue(float value) override;
    void ProgressShow() override;
    void ProgressHide() override;

private:
    ProgressView* view() const { return guard_ ? progress_ : nullptr; }

    ProgressView* progress_ = nullptr;
    QPointer<QWidget> guard_;
};

}  // namespace lintor
