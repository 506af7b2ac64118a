/*
 * Copies the program's eight tables from one database into an empty one and checks the result with
 * a digest per table. RunMigrateCommand ties the two together for the migrate command. Tables()
 * fixes the order in which CopyDatabase and DigestTables walk the tables, and the key that orders
 * each table's rows, so source and copy produce rows in the same sequence. CopyDatabase refuses a
 * target with any rows, copies everything inside one transaction and moves PostgreSQL id counters
 * past the copied ids. DigestTables hashes each table's rows through AddValue.
 */
#include "admin/DatabaseCopy.h"

#include "store/Database.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QVariant>

#include <memory>

namespace korvane::server {
namespace {

struct Table
{
    QString name;
    QString order;       // the key the rows are copied and digested in
    bool counts = false; // its `id` counts itself up on PostgreSQL
};

const QList<Table>& Tables()
{
    // Tables are copied in this order inside one transaction. Both digest lists follow it too,
    // which lets RunMigrateCommand compare them index by index.
    static const QList<Table> tables = {
        {QStringLiteral("users"), QStringLiteral("id"), true},
        // departments before the units under them
        {QStringLiteral("org_nodes"), QStringLiteral("parent IS NOT NULL, value"), false},
        {QStringLiteral("devices"), QStringLiteral("id"), true},
        {QStringLiteral("archives"), QStringLiteral("device_id"), false},
        {QStringLiteral("archive_versions"), QStringLiteral("device_id, number"), false},
        {QStringLiteral("shared_files"), QStringLiteral("id"), true},
        {QStringLiteral("messages"), QStringLiteral("id"), true},
        {QStringLiteral("plan_items"), QStringLiteral("id"), true},
    };
    return tables;
}

// The value as the same bytes whichever database it came from: its kind and its content.
void AddValue(QCryptographicHash& hash, const QVariant& value)
{
    QByteArray bytes;
    if (value.isNull()) {
        bytes = "N";
    } else if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        // Each value is tagged with its kind, and bytes and text carry their length, so boundaries
        // are unambiguous. "ab","c" hashes as T2:abT1:c while "a","bc" hashes as T1:aT2:bc, and
        // the text "1" (T1:1) never matches the integer 1 (I1;).
        bytes = 'B' + QByteArray::number(value.toByteArray().size()) + ':' + value.toByteArray();
    } else if (value.metaType() == QMetaType::fromType<QString>()) {
        const QByteArray text = value.toString().toUtf8();
        bytes = 'T' + QByteArray::number(text.size()) + ':' + text;
    } else {
        // Every other kind goes in as its integer value, ended by ';'.
        bytes = 'I' + QByteArray::number(value.toLongLong()) + ';';
    }
    hash.addData(bytes);
}

bool Fail(QString* error, const QString& what, const QSqlQuery& query)
{
    // The error pointer may be null. Returning false lets callers write return Fail(...).
    if (error)
        *error = what + QStringLiteral(": ") + query.lastError().text();
    return false;
}

} // namespace

const QStringList& CopiedTables()
{
    // Built once, on the first call, from Tables(), so the names keep the copy order.
    static const QStringList names = [] {
        QStringList out;
        for (const Table& table : Tables())
            out.append(table.name);
        return out;
    }();
    return names;
}

QList<TableDigest> DigestTables(const Database& db, QString* error)
{
    QList<TableDigest> digests;
    for (const Table& table : Tables()) {
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        // Uses the same ORDER BY as the copy, so equal tables give their rows in the same sequence
        // on both sides. The query is forward-only because each row is read once.
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table.name, table.order))) {
            Fail(error, QStringLiteral("cannot read %1").arg(table.name), q);
            // An empty list signals failure, since Tables() is never empty; RunMigrateCommand
            // tests for it.
            return {};
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        TableDigest digest{table.name, 0, {}};
        // Columns by name, so that the digest does not depend on their order in the table.
        QSqlRecord record = q.record();
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns.append(record.fieldName(i));
        columns.sort();
        // Every column of every row goes into one SHA-256 per table. The row count is kept beside
        // it, so a report shows whether the counts or only the contents differ.
        while (q.next()) {
            ++digest.rows;
            for (const QString& column : columns)
                AddValue(hash, q.value(column));
        }
        // Stored as 64 hex characters.
        digest.digest = hash.result().toHex();
        digests.append(digest);
    }
    return digests;
}

bool CopyDatabase(const Database& from, const Database& to, QString* error)
{
    for (const Table& table : Tables()) {
        // Every table is checked before anything is written, so a target with rows in any table is
        // left untouched.
        QSqlQuery any(to.handle());
        if (!any.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table.name)))
            return Fail(error, QStringLiteral("cannot read %1").arg(table.name), any);
        if (any.next()) {
            if (error)
                *error = QStringLiteral("the target database is not empty (table %1 has rows)").arg(table.name);
            return false;
        }
    }
    // All tables go in inside this one transaction, which is committed only after the last table.
    Transaction transaction(to);
    if (!transaction.active()) {
        if (error)
            *error = to.handle().lastError().text();
        return false;
    }
    for (const Table& table : Tables()) {
        // Columns come from the target's own table, and the same names are selected from the
        // source in the same order. Index i therefore means the same column on both sides, and a
        // column that only the source has is not copied.
        const QSqlRecord target = to.handle().record(table.name);
        QStringList columns;
        QStringList marks;
        for (int i = 0; i < target.count(); ++i) {
            columns.append(target.fieldName(i));
            marks.append(QStringLiteral("?"));
        }
        QSqlQuery read(from.handle());
        read.setForwardOnly(true);
        if (!read.exec(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(u", "), table.name, table.order)))
            return Fail(error, QStringLiteral("cannot read %1").arg(table.name), read);
        QSqlQuery write = to.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.name, columns.join(u", "), marks.join(u", ")));
        while (read.next()) {
            for (int i = 0; i < columns.size(); ++i) {
                QVariant value = read.value(i);
                // Bytes stay bytes, also an empty text, which must not become NULL.
                if (target.field(i).metaType() == QMetaType::fromType<QByteArray>() && !value.isNull()) {
                    // Text read for a byte column is stored as its UTF-8 bytes.
                    QByteArray bytes = value.metaType() == QMetaType::fromType<QString>() ? value.toString().toUtf8()
                                                                                          : value.toByteArray();
                    // An empty value can convert to a null array, which would bind as NULL. An
                    // explicit empty array keeps it an empty value.
                    if (bytes.isNull())
                        bytes = QByteArray("");
                    value = bytes;
                }
                write.bindValue(i, value);
            }
            if (!write.exec())
                return Fail(error, QStringLiteral("cannot copy a row of %1").arg(table.name), write);
        }
        // Only tables flagged as counting, and only on PostgreSQL. With false as the last
        // argument, the next id handed out is the value given: ids up to 7 set it to 8, and an
        // empty table sets it to 1. New rows after the copy therefore do not reuse copied ids.
        if (table.counts && to.dialect() == Database::Dialect::PostgreSQL) {
            QSqlQuery skip(to.handle());
            if (!skip.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'),"
                                          " (SELECT COALESCE(MAX(id), 0) + 1 FROM %1), false)")
                               .arg(table.name)))
                return Fail(error, QStringLiteral("cannot count on the ids of %1").arg(table.name), skip);
        }
    }
    if (!transaction.commit()) {
        if (error)
            *error = QStringLiteral("the copy was not committed: ") + to.handle().lastError().text();
        return false;
    }
    return true;
}

int RunMigrateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString fromPath;
    QString toAddress;
    // Each --from and --to takes the next word, and a repeat overwrites the earlier value. Any
    // other word, or a flag with no word after it, ends with status 2. Status 2 marks a usage
    // mistake and 1 a failure.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (word == QStringLiteral("--from") && i + 1 < arguments.size())
            fromPath = arguments[++i];
        else if (word == QStringLiteral("--to") && i + 1 < arguments.size())
            toAddress = arguments[++i];
        else {
            err << "migrate: unexpected " << word
                << "\nusage: korvane-server migrate --from FILE --to postgresql://...\n";
            return 2;
        }
    }
    if (fromPath.isEmpty() || toAddress.isEmpty()) {
        err << "usage: korvane-server migrate --from FILE --to postgresql://...\n";
        return 2;
    }
    // Only a SQLite file into PostgreSQL is done; any other pairing is a usage error.
    if (Database::IsPostgresAddress(fromPath) || !Database::IsPostgresAddress(toAddress)) {
        err << "migrate copies a SQLite file (--from) into a PostgreSQL database (--to)\n";
        return 2;
    }
    // Checked before opening, because opening a missing SQLite file would create an empty one.
    if (!QFileInfo::exists(fromPath)) {
        err << "no database " << fromPath << '\n';
        return 1;
    }
    QString error;
    const std::unique_ptr<Database> from = Database::open(fromPath, &error);
    if (!from) {
        err << "cannot open " << fromPath << ": " << error << '\n';
        return 1;
    }
    const std::unique_ptr<Database> to = Database::open(toAddress, &error);
    if (!to) {
        err << "cannot open " << toAddress << ": " << error << '\n';
        return 1;
    }
    // Reported as nothing copied, since rows are committed only in the single commit at the end.
    if (!CopyDatabase(*from, *to, &error)) {
        err << "nothing copied: " << error << '\n';
        return 1;
    }
    const QList<TableDigest> original = DigestTables(*from, &error);
    // The copy is digested only when the original was, so error holds the first failure. A failed
    // or differently sized list from either side is reported as unverifiable.
    const QList<TableDigest> copy = original.isEmpty() ? QList<TableDigest>() : DigestTables(*to, &error);
    if (original.isEmpty() || copy.size() != original.size()) {
        err << "cannot verify the copy: " << error << '\n';
        return 1;
    }
    bool same = true;
    // Every table is reported, equal or not, before the result is decided. The copy's figures for
    // a differing table go to err.
    for (qsizetype i = 0; i < original.size(); ++i) {
        const bool equal = original[i].rows == copy[i].rows && original[i].digest == copy[i].digest;
        same = same && equal;
        out << original[i].table << ": " << original[i].rows << " rows, sha256 " << original[i].digest
            << (equal ? " (copy the same)" : " (copy DIFFERS)") << '\n';
        if (!equal)
            err << original[i].table << ": the copy has " << copy[i].rows << " rows, sha256 " << copy[i].digest << '\n';
    }
    if (!same) {
        err << "the copy differs from the original\n";
        return 1;
    }
    // Reached only when every table has the same row count and digest in both databases.
    out << "copied and verified\n";
    return 0;
}

} // namespace korvane::server
