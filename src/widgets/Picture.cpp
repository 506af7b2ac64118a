/*
 * Chooses the "@2x" variant of a resource picture on scaled screens and loads it with the matching
 * pixel ratio.
 */
#include "widgets/Picture.h"

#include <QFileInfo>

namespace korvane {

QString PictureFile(const QString& path, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0)
        return path;
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    // A dot at or before the last slash belongs to a folder name, so the file has no extension:
    // "a.b/c" is returned as it is.
    if (dot <= slash)
        return path;
    const QString large = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
    return QFileInfo::exists(large) ? large : path;
}

QPixmap LoadPicture(const QString& path, qreal devicePixelRatio)
{
    const QString file = PictureFile(path, devicePixelRatio);
    QPixmap picture(file);
    // A file that differs from the path means the variant was chosen.
    if (file != path)
        picture.setDevicePixelRatio(2.0);
    return picture;
}

} // namespace korvane
