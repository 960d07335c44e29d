#include "ui/focus_return.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <utility>
#include <vector>

namespace lintor {

namespace {

// The window manager answers the hand-back within this time; until then a
// new box belongs to the window the last one returned to, and that window
// is held active against the window manager's own choice.
constexpr qint64 kReturnMs = 1000;
constexpr qint64 kHoldMs = kReturnMs;

// The open modal boxes and the windows they came from.
std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>>& openBoxes() {
    static std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> boxes;
    return boxes;
}

bool isModalBox(const QWidget* w) {
    return w->isWindow() && w->isModal() && qobject_cast<const QDialog*>(w);
}

}  // namespace

FocusReturn* FocusReturn::instance_ = nullptr;

void FocusReturn::Install(QApplication& app) {
    if (instance_) return;
    instance_ = new FocusReturn(&app);
    app.installEventFilter(instance_);
}

QWidget* FocusReturn::BoxParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (instance_ && instance_->holding_ && instance_->returnedTo_ &&
        instance_->returnedTo_->isVisible() && instance_->returnedAt_.elapsed() < kReturnMs) {
        return instance_->returnedTo_;
    }
    if (instance_ && instance_->pressedIn_ && instance_->pressedIn_->isVisible() &&
        !instance_->pressedIn_->isMinimized()) {
        return instance_->pressedIn_;
    }
    return QApplication::activeWindow();
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowActivate:
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            // The operator acts: the window the focus went back to is not
            // held any longer, and a box shown now comes from the window
            // acted in (a click reaches a window before the window manager
            // has activated it).
            holding_ = false;
            if (watched->isWidgetType()) {
                QWidget* window = static_cast<QWidget*>(watched)->window();
                if (!isModalBox(window) && window->windowType() != Qt::Popup) {
                    pressedIn_ = window;
                }
            }
            return false;
        default:
            return false;
    }
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow()) return false;
    if (event->type() == QEvent::WindowActivate) {
        // Another window activated (by the window manager or the program):
        // the window acted in last is no longer where the operator works.
        if (w != pressedIn_ && !isModalBox(w)) pressedIn_ = nullptr;
        // The window manager hands the focus to the main window (the one
        // window without an owner) when the box goes, sometimes only after
        // the window the box came from was activated: that window is
        // activated again. A window the program itself brings forward (a
        // tool window) is left alone.
        if (holding_ && returnedTo_ && w != returnedTo_ && !w->parentWidget() &&
            returnedTo_->isVisible() && returnedAt_.elapsed() < kHoldMs) {
            returnedTo_->activateWindow();
        }
        return false;
    }
    if (!isModalBox(w)) return false;
    auto& boxes = openBoxes();
    std::erase_if(boxes, [](const auto& b) { return !b.first; });
    if (event->type() == QEvent::Show) {
        QWidget* origin = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        if (!origin) origin = BoxParent();
        if (origin == w) origin = nullptr;
        boxes.emplace_back(w, origin);
        return false;
    }
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        if (it->first != w) continue;
        QWidget* origin = it->second;
        boxes.erase(it);
        if (origin && origin->isVisible() && !origin->isMinimized()) {
            origin->activateWindow();
            returnedTo_ = origin;
            returnedAt_.start();
            holding_ = true;
        }
        break;
    }
    return false;
}

}  // namespace lintor
