#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace korvane {

// Where a window stands on a screen: its client area and the smallest size it may take there.
struct WindowFit
{
    QRect geometry;
    QSize minimumSize;
};

// Fits a window into a screen's available area (without the taskbar). `geometry` is the client
// area the window wants, `minimumSize` the smallest its design allows and `frame` what the
// window system adds around the client area (title bar, borders). The window shrinks to what
// the area holds; its minimum shrinks with it only where the area is smaller than the minimum;
// then the whole frame is moved into the area.
WindowFit FitWindow(const QRect& geometry, const QSize& minimumSize, const QRect& available, const QMargins& frame);

// Keeps a top-level window inside the available area of its screen: it is fitted each time it
// is shown and when it moves to another screen, against the minimum size it has at this call
// (its design's). Every top-level window of the client calls this once it has its design size.
void KeepOnScreen(QWidget* window);

} // namespace korvane
