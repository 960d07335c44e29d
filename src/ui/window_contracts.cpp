/*
 * Shared show, hide and place steps of every contract, each carried out on whatever widget()
 * returns at that moment.
 */
#include "ui/window_contracts.h"

#include <QPointer>
#include <QWidget>

#include "ui/window_place.h"

namespace lintor {

void WindowContract::Show() {
    QWidget* w = widget();
    w->show();
    w->raise();
}

void WindowContract::ShowInactive() {
    // The attribute stays on the widget, so later shows also leave the activation alone.
    widget()->setAttribute(Qt::WA_ShowWithoutActivating);
    Show();
}

void WindowContract::Activate() {
    Show();
    widget()->activateWindow();
}

void WindowContract::Hide() {
    widget()->hide();
}

bool WindowContract::IsShown() {
    return widget()->isVisible();
}

void WindowContract::RaiseIfShown() {
    QWidget* w = widget();
    if (w->isVisible() && !w->isMinimized()) w->raise();
}

void WindowContract::PlaceBelow(const QWidget* main, std::function<void()> placed) {
    PlaceWindow(
        widget(),
        [m = QPointer<const QWidget>(main)](QSize) {
            // When main has been deleted before placing, BelowFrame gets an empty rectangle.
            return BelowFrame(m ? OuterFrame(m) : QRect());
        },
        main, std::move(placed));
}

}  // namespace lintor
