// Where the windows place themselves, and what their frames offer.
//
// Every placing rule works on outer frames (title bar and borders included),
// as the window manager draws them. A window manager frames a window some
// time after it is shown, so a window that is not framed yet is placed with
// a frame like the main window's, and placed once more from its own frame
// as soon as the window manager has drawn it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace lintor {

// The place of a window's outer frame (its top-left corner), given the size
// of that frame.
using FramePlace = std::function<QPoint(QSize frame)>;

// Just below `mainFrame`, at its left edge: the work windows and dialogs
// that open below the main window.
QPoint BelowFrame(const QRect& mainFrame);

// Beside `owner`: the left edge at the owner's right edge, the bottom edges
// level (the command builder and the return dialog).
QPoint BesideFrame(const QRect& owner, QSize frame);

// The outer frame of a window (title bar and borders included) as the
// window manager has drawn it; the inside alone while it is not framed.
QRect OuterFrame(const QWidget* window);

// True once the window manager has drawn a frame around `window`.
bool IsFramed(const QWidget* window);

// Whether a placed window is held inside the screen.
enum class ScreenEdges { Hold, Ignore };

// Places `window` by `place`. A window that is not framed yet is placed at
// once with the frame of `like` (the main window), placed again from `place`
// when it is shown and once more when its own frame is known (or a second
// after being shown without one); `placed` runs after each of the last two,
// so that windows placed beside it can follow. A later call replaces an
// earlier one that has not finished.
void PlaceWindow(QWidget* window, FramePlace place, const QWidget* like,
                 std::function<void()> placed = {}, ScreenEdges edges = ScreenEdges::Hold);

// Makes `window` a tool window of a shown `owner` for the window manager:
// kept above it. Takes effect when `window` is next shown.
void SetOwner(QWidget* window, const QWidget* owner);

// The window manager offers no moving (nor resizing) of `window`. Call
// before the window is first shown.
void OfferNoMove(QWidget* window);

// Whether the user may resize a window.
enum class FrameSize { Fixed, Sizeable };

// The window manager's frame offers neither minimise nor maximise on
// `window` (a fixed one cannot be resized either); its close box is as its
// window flags say. Call before the window is first shown.
void OfferNoMinimiseMaximise(QWidget* window, FrameSize size);

}  // namespace lintor
