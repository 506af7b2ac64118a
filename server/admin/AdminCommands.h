#pragma once

#include "store/PasswordHash.h"

#include <QStringList>
#include <QTextStream>

namespace korvane::server {

class Database;

// The admin commands that let an organization set itself up without SQL: users, the
// organization tree, devices and their archives, the demo organization. `words` are the
// command's words, e.g. {"user", "set-level", "dept02", "20000"}; texts come in the locale's
// encoding and are stored as GBK. Returns the process exit code: 0 done, 1 refused or
// failed, 2 not a command.
// Passwords set by the commands are hashed at `cost`.
int RunAdminCommand(const Database& db, const QStringList& words, QTextStream& out, QTextStream& err,
                    PasswordCost cost = {});

// Whether a text may be stored as a name or index field: 1 to `maxBytes` GBK bytes, no
// control characters (tabs and line breaks split the payloads) and no "[&" or "[#" (which
// open the payload separators).
bool IsStorableText(QByteArrayView text, qsizetype maxBytes);

} // namespace korvane::server
