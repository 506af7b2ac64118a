#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace korvane::server {

// The server's local time. Without a clock file it is the machine's clock. With one (a test
// option) it is the date and time written in that file as yyyy-MM-ddTHH:mm:ss, read each time
// the time is asked for, so a test moves the server's "now" by rewriting the file; a file that
// is missing or holds no such time gives the machine's clock.
std::function<QDateTime()> ServerClock(const QString& clockFile);

// The time a clock file holds, or nothing.
std::optional<QDateTime> ReadClockFile(const QString& path);

} // namespace korvane::server
