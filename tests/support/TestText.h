#pragma once

#include "text/Gbk.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

// GBK bytes of a literal written in the test source (UTF-8), e.g. g(u"版本").
inline QByteArray g(const char16_t* text)
{
    return korvane::gbk::encode(QStringView(text));
}

inline QByteArray readFixture(const QString& relativePath)
{
    QFile file(QStringLiteral(KORVANE_TEST_DATA_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Lets GoogleTest print byte arrays in failure messages.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toHex(' ').toStdString() << '"';
}
