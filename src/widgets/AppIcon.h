#pragma once

#include <QIcon>

namespace korvane {

// The desktop's name for the program: its desktop entry is "<id>.desktop", and its icon in the
// icon theme is "<id>" (installed by the package from the same pictures the program carries).
inline constexpr const char* kDesktopId = "org.korvane.Korvane";

// The icon of the windows and the tray: the theme's icon of the desktop entry where there is
// one, so that the menu, the task bar and the tray show the same picture; else the program's
// own picture.
QIcon AppIcon();

} // namespace korvane
