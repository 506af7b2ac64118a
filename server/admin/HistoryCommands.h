#pragma once

#include <QStringList>
#include <QTextStream>

namespace korvane::server {

class Database;

// The "device" admin commands on archive versions: history (list), show (one version as text),
// restore (a version made current again, as a new version) and diff (what changed between two
// versions). Returns the process exit code: 0 done, 1 refused or failed, 2 not such a command.
int HistoryCommand(const Database& db, const QStringList& words, QTextStream& out, QTextStream& err);

} // namespace korvane::server
