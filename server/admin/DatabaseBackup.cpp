/*
 * Writes a consistent copy of a SQLite database with VACUUM INTO. The copy goes to a temporary
 * file beside the target, which is renamed into place only once it is complete. PostgreSQL
 * databases and targets that already exist are refused.
 */
#include "admin/DatabaseBackup.h"

#include "store/Database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryFile>

namespace korvane::server {

bool BackUpDatabase(const Database& db, const QString& target, QString* error)
{
    if (db.dialect() == Database::Dialect::PostgreSQL) {
        *error = QStringLiteral("a PostgreSQL database is backed up with PostgreSQL's own tools (pg_dump)");
        return false;
    }
    const QFileInfo info(target);
    // exists() follows links, so a link that points nowhere reads as absent; isSymLink still
    // refuses it.
    if (info.exists() || info.isSymLink()) {
        *error = QStringLiteral("%1 already exists; a backup never replaces a file").arg(target);
        return false;
    }
    // An empty file is a valid target for VACUUM INTO; the temporary one is made with mode 0600.
    QTemporaryFile partial(info.absoluteFilePath() + QStringLiteral(".partial-XXXXXX"));
    if (!partial.open()) {
        *error = QStringLiteral("cannot write in %1: %2").arg(info.absolutePath(), partial.errorString());
        return false;
    }
    // Closed so that SQLite, not this handle, writes the file. The object still owns the name and
    // removes the file when it goes out of scope on any failure below.
    partial.close();
    QSqlQuery query = db.prepare(QStringLiteral("VACUUM INTO ?"));
    query.addBindValue(partial.fileName());
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    // Releases the statement before the file is renamed.
    query.finish();
    if (!partial.rename(info.absoluteFilePath())) {
        *error = QStringLiteral("cannot name the copy %1: %2").arg(target, partial.errorString());
        return false;
    }
    // Without this, the renamed backup would be removed when partial goes out of scope.
    partial.setAutoRemove(false);
    return true;
}

} // namespace korvane::server
