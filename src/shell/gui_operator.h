// Message boxes and the progress dialog: the windowed face of lintor::Operator.
#pragma once

#include <QMessageBox>
#include <memory>

#include "link/operator.h"

namespace lintor {

class frmProgress;

class GuiOperator : public Operator {
public:
    explicit GuiOperator(frmProgress* progress = nullptr) : progress_(progress) {}

    void setProgressWindow(frmProgress* progress) { progress_ = progress; }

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
    frmProgress* progress_;
};

}  // namespace lintor
