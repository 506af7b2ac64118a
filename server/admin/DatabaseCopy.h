#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace korvane::server {

class Database;

// What one table holds, to compare a copy with its original: the number of rows and a SHA-256
// digest over every value of every row in key order (values of the same kind digest the same
// on SQLite and PostgreSQL).
struct TableDigest
{
    QString table;
    qint64 rows = 0;
    QByteArray digest; // hexadecimal
};

// The tables of the schema in an order in which each row's references already exist.
const QStringList& CopiedTables();

QList<TableDigest> DigestTables(const Database& db, QString* error);

// Copies every row of `from` into `to`, which must be empty, in one transaction of `to`
// (all or nothing); ids stay as they are, and new rows in `to` get ids after the copied ones.
bool CopyDatabase(const Database& from, const Database& to, QString* error);

// korvane-server migrate --from FILE --to postgresql://...: copies a SQLite database into a
// PostgreSQL one and verifies the copy table by table. Returns the exit code.
int RunMigrateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace korvane::server
