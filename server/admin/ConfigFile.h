#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korvane::server {

// Reads the server's configuration file (for example /etc/korvane/server.conf): one
// "key = value" a line, with the keys of the command line's options without their "--"
// ("listen", "db", "web", "history-days", ...); "demo" takes yes/no, true/false or 1/0. Blank
// lines and lines starting with "#" are skipped. Returns the settings as command-line words,
// e.g. {"--listen", "0.0.0.0:20116", "--db", "/var/lib/korvane/server.db"}, or nothing with
// `error` saying which line is wrong ("FILE:LINE: ...").
std::optional<QStringList> ReadConfigFile(const QString& path, QString* error);

} // namespace korvane::server
