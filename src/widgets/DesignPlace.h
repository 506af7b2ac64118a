#pragma once

#include <QString>
#include <QWidget>

namespace korvane {

// Gives a control its design name (the objectName that tests and tools find it by) and its
// place and size in the window, in pixels of the client area.
template <typename W>
W* placeControl(W* widget, const char* designName, int x, int y, int width, int height)
{
    widget->setObjectName(QString::fromUtf8(designName));
    widget->setGeometry(x, y, width, height);
    return widget;
}

// The same for a control that takes the size its content needs (check boxes, text labels).
template <typename W>
W* placeControl(W* widget, const char* designName, int x, int y)
{
    widget->setObjectName(QString::fromUtf8(designName));
    widget->adjustSize();
    widget->move(x, y);
    return widget;
}

} // namespace korvane
