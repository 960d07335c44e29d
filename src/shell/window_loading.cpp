// The windows of the running program: how they are built, the order in which
// start-up loads them and shutdown unloads them, where they are placed, and
// which of them follow the main window's minimise and restore.
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "link/modes.h"
#include "shell/shell.h"
#include "ui/gui_operator.h"
#include "ui/window_place.h"

namespace lintor {

// The shell's own windows, and the event list, which every build has.
void Shell::setFactories() {
    registry_->frmRegist.setFactory([this](WindowContext& c) {
        regist_ = new frmRegist(c);
        regist_->installEventFilter(this);
        wireGraphExchange();
        return regist_.data();
    });
    about_.setFactory([](WindowContext& c) { return new frmAbout(c.parent); });
    comm_.setFactory([this](WindowContext& c) {
        auto* comm = new frmCOMM(c.parent);
        comm->onOk = [this](int port) {
            if (std::optional<Message> m = applyPortSetting(link, port)) {
                op_->Show(*m);
                return false;
            }
            return true;
        };
        return comm;
    });
    progress_.setFactory([this](WindowContext& c) {
        auto* progress = new frmProgress(c.parent);
        if (guiOp_) guiOp_->setProgressWindow(progress);
        return progress;
    });
}

std::vector<AnyWindowSlot*> Shell::loadOrder() {
    WindowRegistry& r = *registry_;
    return {&r.frmRegist, &r.frmEvents, &r.frmDirect, &r.frmCommand, &about_,
            &comm_,       &r.frmORVO,   &r.frmLog,    &r.frmOrigin,  &progress_};
}

std::vector<AnyWindowSlot*> Shell::unloadOrder() {
    WindowRegistry& r = *registry_;
    return {&r.frmORVO, &r.frmEvents, &r.frmRegist, &r.frmDirect, &about_,
            &comm_,     &r.frmLog,    &progress_,   &r.frmOrigin, &r.frmCommand};
}

// The nine windows that follow the main window's minimise and restore.
std::vector<AnyWindowSlot*> Shell::followers() {
    WindowRegistry& r = *registry_;
    return {&r.frmRegist, &r.frmEvents, &r.frmDirect, &r.frmCommand, &about_,
            &comm_,       &r.frmLog,    &r.frmORVO,   &r.frmOrigin};
}

QWidget* Shell::window(const QString& name) {
    if (main_ && main_->objectName() == name) return main_;
    for (AnyWindowSlot* slot : loadOrder()) {
        WindowContract* w = slot->loadedWindow();
        if (w && w->widget()->objectName() == name) return w->widget();
    }
    return nullptr;
}

// 9, 10: every window loaded hidden, the work windows placed.
void Shell::loadWindows() {
    for (AnyWindowSlot* slot : loadOrder()) {
        if (slot->loadWindow(registry_->context())) slot->loadedWindow()->Hide();
    }
    // The work windows open just below the main window.
    placeWorkWindows();
    const frmMain::Menu& m = main_->menu();
    main_->setItemAvailable(m.mnuFileErrorLog, registry_->frmLog.available());
    main_->setItemAvailable(m.mnuFilePrint, bool(registry_->PrintAllEvents));
}

namespace {
// The top-left corner of the primary screen's available area.
QPoint ScreenTopLeft() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().topLeft() : QPoint();
}
}  // namespace

// The main window at the top-left of the screen's available area (its outer
// frame, title bar included, when a window manager frames it).
void Shell::placeMain() {
    if (QGuiApplication::primaryScreen()) {
        const QPoint topLeft = ScreenTopLeft();
        // Marked as placed by the program even where it already is, so that
        // a window manager keeps the position instead of choosing its own.
        main_->move(topLeft + QPoint(1, 0));
        main_->move(topLeft);
    }
}

// The event list opens just below the main window's outer frame.
void Shell::placeWorkWindows() {
    if (EventListWindow* list = registry_->frmRegist.loaded()) list->PlaceBelow(main_);
}

// A window manager frames the main window some time after it is shown; until
// then its outer frame is not known. The main window and the event list are
// placed once more when it is (or after a second without one).
void Shell::followFrame() {
    PlaceWindow(
        main_, [](QSize) { return ScreenTopLeft(); }, nullptr,
        [this] {
            if (!main_ || shutDown_) return;
            placeWorkWindows();
        });
}

// The editor and its tool windows stay above the event list: when the list
// comes to the front (a click on it), they are brought up over it again,
// without taking the focus.
bool Shell::eventFilter(QObject* watched, QEvent* event) {
    // The type first: during the list's own destruction it is no longer a
    // frmRegist, and the guarded pointer must not be read then.
    if (event->type() == QEvent::WindowActivate && watched == regist_) {
        WindowRegistry& r = *registry_;
        if (WindowContract* w = r.frmEvents.loaded()) w->RaiseIfShown();
        if (WindowContract* w = r.frmOrigin.loaded()) w->RaiseIfShown();
        if (WindowContract* w = r.frmCommand.loaded()) w->RaiseIfShown();
    }
    return QObject::eventFilter(watched, event);
}

void Shell::showWindow(AnyWindowSlot& slot, bool show) {
    if (WindowContract* w = slot.loadedWindow()) {
        if (show) {
            w->Show();
        } else {
            w->Hide();
        }
    }
}

// Only the windows that are shown are minimised and, later, restored: a
// state change on a hidden window would map it. The tool windows that a
// window manager does not minimise with the main window (they offer no
// minimise of their own) are hidden while it is minimised.
void Shell::MinimiseAll() {
    for (AnyWindowSlot* slot : followers()) {
        WindowContract* c = slot->loadedWindow();
        if (!c) continue;
        QWidget* w = c->widget();
        w->setEnabled(false);
        if (!w->isVisible()) continue;
        if (w->inherits("QDialog")) {  // shown modally: minimised with the main window
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
        } else {
            hiddenWhileMinimised_.emplace_back(w);
            w->hide();
        }
    }
    abandonGraphExchange();
}

void Shell::RestoreAll() {
    for (AnyWindowSlot* slot : followers()) {
        if (WindowContract* c = slot->loadedWindow()) {
            QWidget* w = c->widget();
            if (w->isVisible() && (w->windowState() & Qt::WindowMinimized)) {
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            }
            w->setEnabled(true);
        }
    }
    // Exactly the windows that were shown come back, in their places.
    const std::vector<QPointer<QWidget>> shown = std::move(hiddenWhileMinimised_);
    hiddenWhileMinimised_.clear();
    for (const QPointer<QWidget>& w : shown) {
        if (w) w->show();
    }
}

}  // namespace lintor
