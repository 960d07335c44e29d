#include "shell/frm_progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

namespace {
const char* const kProcessing = "処理中．．．";
}

frmProgress::frmProgress(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName("frmProgress");
    setWindowTitle(kProcessing);
    setModal(false);
    setCursor(Qt::WaitCursor);

    lblTitle_ = new QLabel(kProcessing, this);
    lblTitle_->setObjectName("lblTitle");
    lblTitle_->setAlignment(Qt::AlignCenter);
    prgProgress_ = new QProgressBar(this);
    prgProgress_->setObjectName("prgProgress");
    prgProgress_->setRange(0, 62);
    prgProgress_->setValue(0);
    prgProgress_->setTextVisible(false);
    prgProgress_->setBackgroundRole(QPalette::Window);
    prgProgress_->setAutoFillBackground(true);  // opaque: a step paints the bar alone

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(240), TwipsToPixels(180), TwipsToPixels(240),
                               TwipsToPixels(240));
    layout->addWidget(lblTitle_);
    layout->addWidget(prgProgress_);
    setFixedSize(TwipsToPixels(4800), TwipsToPixels(1200));
    OfferNoMove(this);
}

int frmProgress::maximum() const {
    return prgProgress_->maximum();
}

void frmProgress::setValue(float value) {
    value_ = value;
    long v = std::lround(std::nearbyint(value));
    const int shown = static_cast<int>(std::clamp<long>(v, 0, prgProgress_->maximum()));
    if (shown == prgProgress_->value()) return;
    prgProgress_->setValue(shown);
    // Only the bar changed: the rest of the box was painted when it was shown.
    if (isVisible() && windowHandle() && windowHandle()->isExposed()) {
        prgProgress_->repaint();
    } else {
        repaintNow();
    }
}

void frmProgress::showNow() {
    // Owned by the window the operation runs from, so that it stays above
    // that window while a message of the operation is shown over it.
    QWidget* owner = QApplication::activeWindow();
    SetOwner(this, owner && owner != this ? owner : parentWidget());
    centre();
    show();
    raise();
    QCoreApplication::instance()->installEventFilter(this);
    repaintNow();  // the whole box, once
}

void frmProgress::hideNow() {
    QCoreApplication::instance()->removeEventFilter(this);
    hide();
}

bool frmProgress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType() &&
        isVisible()) {
        auto* w = static_cast<QWidget*>(watched);
        // Owned by the box, so that the window manager keeps the box
        // below it and above the window the operation runs from.
        if (w->isWindow() && w->windowHandle() && windowHandle()) {
            w->windowHandle()->setTransientParent(windowHandle());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmProgress::centre() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

namespace {

// Lets the window system show the box without running anything else: no
// input, no serial-port notifications and no timer ticks (the probe and the
// console poll must never run inside a device operation).
class PaintOnly : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        return e->type() == QEvent::Timer || e->type() == QEvent::ZeroTimerEvent;
    }
};

}  // namespace

void frmProgress::repaintNow() {
    if (!isVisible()) return;
    QWindow* window = windowHandle();
    if (window && !window->isExposed()) {
        PaintOnly filter;
        QCoreApplication::instance()->installEventFilter(&filter);
        QElapsedTimer waited;
        waited.start();
        while (!window->isExposed() && waited.elapsed() < 200) {
            QCoreApplication::processEvents(
                QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers, 20);
        }
        QCoreApplication::instance()->removeEventFilter(&filter);
    }
    repaint();  // the box with its title and bar
}

}  // namespace lintor
