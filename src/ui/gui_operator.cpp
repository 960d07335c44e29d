/*
 * Turns the operator's messages into Qt message boxes and passes progress calls on to the progress
 * view. Show asks FocusReturn::BoxParent for the parent, builds the box with BuildBox, runs it
 * modally and maps the clicked standard button back to an Answer with ToAnswer. BuildBox fills in
 * text, caption, icon and buttons first, then widens the box with FitWidth, which measures that
 * text and title. Each progress call goes through view(), so it does nothing once the progress
 * widget has been deleted or was never set.
 */
#include "ui/gui_operator.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

#include "model/program_info.h"
#include "ui/focus_return.h"
#include "ui/ui_setup.h"

namespace lintor {

namespace {

// Answer to the matching standard button; a value outside the enum gives NoButton.
QMessageBox::StandardButton toButton(Answer a) {
    switch (a) {
        case Answer::Ok:
            return QMessageBox::Ok;
        case Answer::Yes:
            return QMessageBox::Yes;
        case Answer::No:
            return QMessageBox::No;
        case Answer::Cancel:
            return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

// Width a title bar takes besides its text: the frame's icon and buttons.
constexpr int kTitleBarButtonsRoom = 120;
// Width a text line takes besides its characters.
constexpr int kLineRoom = 16;

// Makes the box as wide as its title (room kept for the frame's buttons)
// and its text's column as wide as the longest line, so that neither the
// title bar cuts the title nor a line that fits the screen wraps in the
// middle of a word.
void FitWidth(QMessageBox& box, const QString& text) {
    // FitWidth depends on QMessageBox laying itself out in a QGridLayout; with any other layout
    // the box keeps Qt's own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const int row = grid->rowCount();
    const int titleWidth =
        box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarButtonsRoom;
    // A zero-height spacer in a new row below all existing rows, spanning every column, sets the
    // box's minimum width to the title width plus the room for the frame's buttons.
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), row,
                  0, 1, grid->columnCount());
    // The object name Qt gives the message text label; when it is not found, only the title width
    // is applied.
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    const int index = label ? grid->indexOf(label) : -1;
    if (index < 0) return;
    int lineWidth = 0;
    for (const QString& line : text.split('\n')) {
        lineWidth = std::max(lineWidth, label->fontMetrics().horizontalAdvance(line));
    }
    const QScreen* screen = box.screen();
    // Text wider than three quarters of the screen's available width is left to wrap; on a
    // 1920-pixel-wide screen, for example, the limit is 1440 pixels.
    if (screen && lineWidth > screen->availableGeometry().width() * 3 / 4) return;
    int r = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &r, &column, &rows, &columns);
    // The second spacer goes one row further down, spanning the label's columns, and is 16 pixels
    // wider than the longest line.
    grid->addItem(
        new QSpacerItem(lineWidth + kLineRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
        row + 1, column, 1, columns);
}

}  // namespace

std::unique_ptr<QMessageBox> GuiOperator::BuildBox(const Message& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    QString text = toQt(message.text);
    // CR LF pairs become single line breaks, so FitWidth's split on '\n' measures whole lines
    // without a trailing CR.
    text.replace("\r\n", "\n");
    box->setText(text);
    // Plain text, so message text that looks like markup is shown exactly as written.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(message.caption.empty() ? toQt(std::string(kProgramTitle))
                                                : toQt(message.caption));
    switch (message.icon) {
        case Icon::None:
            box->setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Question:
            box->setIcon(QMessageBox::Question);
            break;
        case Icon::Warning:
            box->setIcon(QMessageBox::Warning);
            break;
        case Icon::Error:
            box->setIcon(QMessageBox::Critical);
            break;
        case Icon::Information:
            box->setIcon(QMessageBox::Information);
            break;
    }
    switch (message.buttons) {
        case Buttons::Ok:
            box->setStandardButtons(QMessageBox::Ok);
            box->setDefaultButton(QMessageBox::Ok);
            box->setEscapeButton(QMessageBox::Ok);
            break;
        case Buttons::YesNo:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            // No escape button is set here; the default is Yes unless No is asked for, so a Cancel
            // default also gives Yes.
            box->setDefaultButton(message.defaultButton == Answer::No ? QMessageBox::No
                                                                      : QMessageBox::Yes);
            break;
        case Buttons::YesNoCancel: {
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Ok is not a button of this box, so an Ok default becomes Yes.
            Answer d = message.defaultButton == Answer::Ok ? Answer::Yes : message.defaultButton;
            box->setDefaultButton(toButton(d));
            box->setEscapeButton(QMessageBox::Cancel);
            break;
        }
    }
    FitWidth(*box, text);
    return box;
}

Answer GuiOperator::ToAnswer(QMessageBox::StandardButton button, Buttons buttons) {
    switch (button) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Ok:
            return Answer::Ok;
        default:
            break;
    }
    // Closed without a button: the box's escape answer.
    if (buttons == Buttons::YesNoCancel) return Answer::Cancel;
    if (buttons == Buttons::YesNo) return Answer::No;
    return Answer::Ok;
}

Answer GuiOperator::Show(const Message& message) {
    // Over the window it comes from, which gets the focus back afterwards.
    auto box = BuildBox(message, FocusReturn::BoxParent());
    box->exec();
    auto* clicked = box->clickedButton();
    // clickedButton is null when the box closed without any button being clicked; ToAnswer then
    // gives the escape answer.
    QMessageBox::StandardButton b = clicked ? box->standardButton(clicked) : QMessageBox::NoButton;
    return ToAnswer(b, message.buttons);
}

int GuiOperator::ProgressMaximum() const {
    // 62 when no progress view is set or its widget is gone.
    return view() ? view()->maximum() : 62;
}

void GuiOperator::ProgressSetValue(float value) {
    if (ProgressView* v = view()) v->setValue(value);
}

void GuiOperator::ProgressShow() {
    if (ProgressView* v = view()) v->showNow();
}

void GuiOperator::ProgressHide() {
    if (ProgressView* v = view()) v->hideNow();
}

}  // namespace lintor
