/*
 * Takes the theme icon named by the desktop id, or else the picture carried in the resources.
 */
#include "widgets/AppIcon.h"

namespace korvane {

QIcon AppIcon()
{
    return QIcon::fromTheme(QString::fromLatin1(kDesktopId), QIcon(QStringLiteral(":/pictures/app-icon.png")));
}

} // namespace korvane
