#pragma once

#include <QPixmap>
#include <QString>

namespace korvane {

// The pictures of the resources come in two sizes: "name.png" and "name@2x.png", the same
// picture drawn with twice the pixels for screens scaled by 2 or more.

// The file to use at `devicePixelRatio`: the "@2x" variant above 1 when there is one.
QString PictureFile(const QString& path, qreal devicePixelRatio);

// The picture at `devicePixelRatio`; the "@2x" variant carries a device pixel ratio of 2, so it
// takes the same room as the plain one and is drawn sharp.
QPixmap LoadPicture(const QString& path, qreal devicePixelRatio);

} // namespace korvane
