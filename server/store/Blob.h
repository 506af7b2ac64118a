#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

namespace korvane::server {

// A GBK text as a BLOB parameter. Qt binds a null QByteArray as SQL NULL, so an empty text is
// bound as an empty, non-null byte array.
inline QVariant Blob(QByteArrayView bytes)
{
    QByteArray copy = bytes.toByteArray();
    if (copy.isNull())
        copy = QByteArray("");
    return QVariant(copy);
}

} // namespace korvane::server
