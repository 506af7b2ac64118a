#pragma once

#include <QList>
#include <QString>

namespace korvane::server {

// One step of the schema: the statements that take the database from version - 1 to version.
struct Migration
{
    int version;
    QList<QString> statements;
    // Statements only a PostgreSQL database runs after `statements`: what a database that several
    // server processes share needs and one SQLite file does not.
    QList<QString> postgresOnly = {};
    // Statements only a SQLite file runs after `statements`, where its SQL differs (triggers).
    QList<QString> sqliteOnly = {};
};

// Every migration in order; the last one's version is the current schema version. Texts that
// travel on the wire (names, device fields, archive contents, messages, plans) are kept as GBK
// byte BLOBs, so that what a client sent comes back byte for byte.
const QList<Migration>& Migrations();

int CurrentSchemaVersion();

// A statement of Migrations() as PostgreSQL runs it. The statements are written once, in the
// SQL both databases read, and only the few phrases that differ are translated: BLOB is BYTEA,
// the empty BLOB x'' is an empty BYTEA, an `id` row key counts itself up with an identity, and
// the columns that refer to such a key are as wide as it.
QString PostgresStatement(const QString& statement);

} // namespace korvane::server
