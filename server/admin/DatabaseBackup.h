#pragma once

#include <QString>

namespace korvane::server {

class Database;

// Copies the database to `target` as one consistent snapshot, also while a server runs and
// writes: SQLite's VACUUM INTO reads inside one read transaction, so the copy holds exactly the
// commits made before it began (and is compacted). The copy is written beside `target` under a
// temporary name readable only by its owner and renamed to `target` when complete, so `target`
// is either absent or whole. An existing `target` is never replaced. Returns false and sets
// `error` on failure.
bool BackUpDatabase(const Database& db, const QString& target, QString* error);

} // namespace korvane::server
