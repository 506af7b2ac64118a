#pragma once

#include <QByteArrayView>

namespace korvane {

// A payload read as text: its bytes up to the first zero byte.
inline QByteArrayView PayloadText(QByteArrayView payload)
{
    const qsizetype zero = payload.indexOf('\0');
    return zero < 0 ? payload : payload.first(zero);
}

} // namespace korvane
