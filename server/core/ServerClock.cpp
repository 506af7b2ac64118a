/*
 * Builds the clock function: either the plain machine clock, or one that reads the file again on
 * every call.
 */
#include "core/ServerClock.h"

#include <QFile>

namespace korvane::server {

std::optional<QDateTime> ReadClockFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first 64 bytes are read, as Latin-1; whitespace around them, such as a trailing
    // newline, is trimmed before parsing.
    const QString text = QString::fromLatin1(file.read(64)).trimmed();
    const QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::function<QDateTime()> ServerClock(const QString& clockFile)
{
    if (clockFile.isEmpty())
        return [] { return QDateTime::currentDateTime(); };
    return [clockFile] { return ReadClockFile(clockFile).value_or(QDateTime::currentDateTime()); };
}

} // namespace korvane::server
