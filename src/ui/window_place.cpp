#include "ui/window_place.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef LINTOR_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace lintor {

namespace {

// The window-manager hints set here are those of X11.
bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

constexpr const char* kPlacerName = "lintorWindowPlacer";

#ifdef LINTOR_HAVE_XCB
// The connection to the X server, null on another platform.
xcb_connection_t* x11Connection() {
    if (!onX11()) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atom of a name, XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr)) {
        atom = reply->atom;
        std::free(reply);
    }
    return atom;
}
#endif

// The frame margins of a framed window.
QMargins frameMargins(const QWidget* w) {
    const QRect f = OuterFrame(w);
    const QRect g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom());
}

// `topLeft` moved so that a frame of `frame` size stays inside the screen.
QPoint onScreen(QPoint topLeft, QSize frame) {
    QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return topLeft;
    const QRect area = screen->availableGeometry();
    return QPoint(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - frame.width())),
                  std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - frame.height())));
}

// Holds one placing request of a window until the window manager has framed
// the window.
class Placer : public QObject {
public:
    Placer(QWidget* window, FramePlace place, const QWidget* like, std::function<void()> placed,
           ScreenEdges edges)
        : QObject(window),
          window_(window),
          place_(std::move(place)),
          like_(like),
          placed_(std::move(placed)),
          edges_(edges) {
        setObjectName(kPlacerName);
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, &Placer::tick);
        window_->installEventFilter(this);
    }

    void start() {
        apply();
        if (window_->isVisible()) follow();
    }

    // Replaced by a later request.
    void cancel() {
        timer_.stop();
        window_->removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && !timer_.isActive()) {
            // The windows it is placed against may have moved since.
            apply();
            if (placed_) placed_();
            follow();
        }
        return false;
    }

private:
    void apply() {
        const bool framed = IsFramed(window_);
        const bool likeFramed = like_ && IsFramed(like_);
        const QMargins m = framed       ? frameMargins(window_)
                           : likeFramed ? frameMargins(like_)
                                        : QMargins();
        const QSize inside = window_->size();
        const QSize frame = inside.grownBy(m);
        const QPoint topLeft =
            edges_ == ScreenEdges::Hold ? onScreen(place_(frame), frame) : place_(frame);
        if (framed) {
            if (OuterFrame(window_).topLeft() != topLeft) window_->move(topLeft);
        } else if (likeFramed) {
            // The inside, where a frame like the main window's puts the
            // outer frame at the place.
            const QRect g(topLeft + QPoint(m.left(), m.top()), inside);
            if (window_->geometry() != g) window_->setGeometry(g);
        } else {
            // No frame known yet: placed for now as if it had none (the
            // place is taken again once the window manager has framed it).
            window_->move(topLeft);
        }
    }

    void follow() {
        waited_.start();
        timer_.start();
    }

    void tick() {
        if (!window_->isVisible()) return;
        if (!IsFramed(window_) && waited_.elapsed() < 1000) return;
        timer_.stop();
        apply();
        if (placed_) placed_();
        deleteLater();
    }

    QWidget* window_;
    FramePlace place_;
    const QWidget* like_;
    std::function<void()> placed_;
    ScreenEdges edges_;
    QTimer timer_;
    QElapsedTimer waited_;
};

}  // namespace

QPoint BelowFrame(const QRect& mainFrame) {
    return QPoint(mainFrame.left(), mainFrame.bottom() + 1);
}

QPoint BesideFrame(const QRect& owner, QSize frame) {
    return QPoint(owner.right() + 1, owner.bottom() + 1 - frame.height());
}

QRect OuterFrame(const QWidget* window) {
#ifdef LINTOR_HAVE_XCB
    // The frame the window manager announces is read as it stands: the
    // platform keeps the frame it measured at the window's last move or
    // resize, which misses a frame finished after that (by a pixel of
    // border, or the whole title bar).
    const WId id = window->internalWinId();
    xcb_connection_t* c = id ? x11Connection() : nullptr;
    if (c) {
        static xcb_atom_t atom = XCB_ATOM_NONE;
        if (atom == XCB_ATOM_NONE) atom = internAtom(c, "_NET_FRAME_EXTENTS");
        if (atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(c,
                                       xcb_get_property(c, 0, static_cast<xcb_window_t>(id), atom,
                                                        XCB_ATOM_CARDINAL, 0, 4),
                                       nullptr);
            if (reply) {
                QRect frame;
                if (reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
                    xcb_get_property_value_length(reply) == 16) {
                    // left, right, top, bottom
                    const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(reply));
                    frame = window->geometry().marginsAdded(
                        QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3])));
                }
                std::free(reply);
                if (frame.isValid()) return frame;
            }
        }
    }
#endif
    return window->frameGeometry();
}

bool IsFramed(const QWidget* window) {
    return OuterFrame(window) != window->geometry();
}

void PlaceWindow(QWidget* window, FramePlace place, const QWidget* like,
                 std::function<void()> placed, ScreenEdges edges) {
    if (!window) return;
    for (QObject* o : window->findChildren<QObject*>(kPlacerName, Qt::FindDirectChildrenOnly)) {
        if (auto* old = dynamic_cast<Placer*>(o)) old->cancel();
    }
    auto* placer = new Placer(window, std::move(place), like, std::move(placed), edges);
    placer->start();
}

void SetOwner(QWidget* window, const QWidget* owner) {
    if (!window || !owner || window == owner || !owner->isVisible()) return;
    // Both native windows exist from here on; the platform tells the window
    // manager the owner when it maps the window.
    window->winId();
    owner->winId();
    QWindow* handle = window->windowHandle();
    QWindow* ownerHandle = owner->window()->windowHandle();
    if (handle && ownerHandle && handle->transientParent() != ownerHandle) {
        handle->setTransientParent(ownerHandle);
    }
}

void OfferNoMove(QWidget* window) {
#ifdef LINTOR_HAVE_XCB
    xcb_connection_t* c = x11Connection();
    if (!c) return;  // not on X11
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t atom = internAtom(c, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return;
    // Functions and decorations given; no function (no move, no resize) and
    // no decoration.
    const uint32_t hints[5] = {1u | 2u, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, 5, hints);
    xcb_flush(c);
#else
    (void)window;
#endif
}

namespace {

// Sets a window's flags on its native window again, so that the window
// manager gets its hints anew (the same flags are not set again).
void resetFlags(QWindow* handle) {
    const Qt::WindowFlags flags = handle->flags();
    handle->setFlags(flags ^ Qt::WindowContextHelpButtonHint);
    handle->setFlags(flags);
}

}  // namespace

void OfferNoMinimiseMaximise(QWidget* window, FrameSize size) {
    if (size == FrameSize::Fixed && window->minimumSize() != window->maximumSize()) {
        window->setFixedSize(window->size());
    }
    // The window type the platform gives the window manager (read when the
    // window's flags are set on the native window): window managers offer a
    // toolbar-type window neither minimise nor maximise.
    constexpr int kToolbarType = 0x08;
    if (!onX11()) return;
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    handle->setProperty("_q_xcb_wm_window_type", kToolbarType);
    resetFlags(handle);
}

}  // namespace lintor
