// Where the focus goes when a modal box closes (a message box, a question,
// the file dialog, the version or port dialog): back to the window the box
// came from, on the control that had the focus there. A window manager
// hands the focus to a window of its own choice when a box goes, and it
// never chooses a tool window (the editor, the builder, the event list, the
// console): without this the main window would get the keys typed next.
// A window that wants the focus elsewhere after its message (the failing
// box, the grid) sets it on that control once the box has returned.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

namespace lintor {

class FocusReturn : public QObject {
public:
    // Watches every window of the application; once per application.
    static void Install(QApplication& app);

    // The window a box about to be shown comes from: the modal box in
    // front, else the window the last box returned to while the window
    // manager may not have given it the focus back yet (no key or click
    // since), else the window the operator last pressed a key or clicked in
    // (unless another window was activated since), else the active window.
    static QWidget* BoxParent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusReturn(QObject* parent) : QObject(parent) {}
    static FocusReturn* instance_;
    QPointer<QWidget> returnedTo_;  // the window the last box returned to
    QElapsedTimer returnedAt_;
    bool holding_ = false;         // no key or click since the box went
    QPointer<QWidget> pressedIn_;  // the window of the last key or click
};

}  // namespace lintor
