/*
 * Builds device index text for the org nodes: each device is one line of tab-separated fields,
 * lines are separated by CRLF, and everything is appended to a caller's buffer. On SQLite with a
 * reachable sqlite3 handle, SqliteLines steps a raw statement and copies the column bytes straight
 * into the buffer. Otherwise the database concatenates each row into one bytea value, which
 * joinedLines appends. parts and nodes list nodes with their index version, which is 0 where
 * index_versions has no row.
 */
#include "store/IndexStore.h"

#include "store/Database.h"
#include "store/StoreLog.h"

#include <QSqlDriver>
#include <QVariant>

#include <charconv>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace korvane::server {
namespace {

// The SQLite connection under Qt's driver, found as QSqlDriver::handle() documents; null for
// another driver.
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name check makes sure the variant really holds a sqlite3 pointer before it is cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Appends the lines with SQLite's own interface: Qt's driver makes a variant of every value,
// and for a unit of 100,000 devices those cost more than compressing the whole reply. The bytes
// are copied straight into `text`, which grows by doubling.
// `sql` selects the id and then the other columns of the devices of the node bound to it.
bool SqliteLines(sqlite3* db, const char* sql, int node, QByteArray& text)
{
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &prepared, nullptr) != SQLITE_OK) {
        qCWarning(lcStore) << "cannot prepare the index lines:" << sqlite3_errmsg(db);
        return false;
    }
    // The statement is finalized on every return path, including a failed step.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
    sqlite3_bind_int(prepared, 1, node);
    // Bytes from used to text.size() are reserved but not yet filled. start marks where this
    // call's lines begin, so any text already present gets no separator before the first line.
    qsizetype used = text.size();
    const qsizetype start = used;
    const auto room = [&text, &used](qsizetype bytes) {
        // The buffer grows to the larger of double its size or the need plus 4096. For example,
        // size 1000, used 990 and 24 bytes requested give 5110.
        if (text.size() - used < bytes)
            text.resize(qMax(2 * text.size(), used + bytes + 4096));
        return text.data() + used;
    };
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(prepared)) == SQLITE_ROW) {
        // CRLF is written only between lines appended by this call.
        if (used > start) {
            std::memcpy(room(2), "\r\n", 2);
            used += 2;
        }
        // 24 bytes hold any 64-bit integer in decimal, which needs at most 20 characters including
        // the sign.
        char* at = room(24);
        used += std::to_chars(at, at + 24, sqlite3_column_int64(prepared, 0)).ptr - at;
        const int columns = sqlite3_column_count(prepared);
        for (int column = 1; column < columns; ++column) {
            const void* bytes = sqlite3_column_blob(prepared, column);
            const int size = sqlite3_column_bytes(prepared, column);
            // The request covers the tab plus the field. A NULL column has size 0 and yields an
            // empty field.
            at = room(size + 1);
            *at = '\t';
            if (size > 0)
                std::memcpy(at + 1, bytes, std::size_t(size));
            used += size + 1;
        }
    }
    // This drops the unfilled reserve. It also runs on failure, so lines already appended stay in
    // text.
    text.truncate(used);
    if (status != SQLITE_DONE) {
        qCWarning(lcStore) << "cannot read the index lines:" << sqlite3_errmsg(db);
        return false;
    }
    return true;
}

} // namespace

QList<IndexPart> IndexStore::parts(int node) const
{
    // Asked for with every device index a client asks for.
    Database::ReusedQuery q = m_db.reuse(QStringLiteral("SELECT n.value, COALESCE(v.version, 0) FROM org_nodes n"
                                                        " LEFT JOIN index_versions v ON v.node = n.value"
                                                        " WHERE n.value = ? OR n.parent = ?"
                                                        " ORDER BY n.parent IS NOT NULL, n.position, n.value"));
    q->addBindValue(node);
    q->addBindValue(node);
    QList<IndexPart> parts;
    if (q.run()) {
        while (q->next())
            parts.append({q->value(0).toInt(), q->value(1).toLongLong()});
    }
    return parts;
}

bool IndexStore::appendLines(int node, QByteArray& text) const
{
    if (m_db.dialect() == Database::Dialect::SQLite) {
        // The raw path runs only when the driver yields a sqlite3 handle; otherwise the joined
        // statement below is used.
        if (sqlite3* handle = SqliteHandle(m_db.handle()))
            return SqliteLines(handle,
                               "SELECT id, name, number, components_shown, changes_shown, view_password, qr_page"
                               " FROM devices WHERE node = ? ORDER BY id",
                               node, text);
    }
    // The database joins the fields, so that a device costs one value rather than seven.
    return joinedLines(QStringLiteral(
                           "SELECT convert_to(id::text, 'UTF8') || '\\x09'::bytea || name || '\\x09'::bytea || number"
                           " || '\\x09'::bytea || components_shown || '\\x09'::bytea || changes_shown || '\\x09'::bytea"
                           " || view_password || '\\x09'::bytea || qr_page FROM devices WHERE node = ? ORDER BY id"),
                       node, text);
}

bool IndexStore::appendSearchLines(int node, QByteArray& text) const
{
    if (m_db.dialect() == Database::Dialect::SQLite) {
        if (sqlite3* handle = SqliteHandle(m_db.handle()))
            return SqliteLines(handle, "SELECT id, number, name FROM devices WHERE node = ? ORDER BY id", node, text);
    }
    return joinedLines(QStringLiteral("SELECT convert_to(id::text, 'UTF8') || '\\x09'::bytea || number"
                                      " || '\\x09'::bytea || name FROM devices WHERE node = ? ORDER BY id"),
                       node, text);
}

QList<IndexNode> IndexStore::nodes() const
{
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT n.value, COALESCE(n.parent, 0), n.name, COALESCE(v.version, 0)"
                                              " FROM org_nodes n LEFT JOIN index_versions v ON v.node = n.value"
                                              " ORDER BY n.parent IS NOT NULL, n.position, n.value"));
    // Forward-only lets the driver drop each row once it has been read, instead of keeping the
    // whole result.
    q.setForwardOnly(true);
    QList<IndexNode> nodes;
    if (!Database::run(q))
        return nodes;
    while (q.next())
        nodes.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toByteArray(), q.value(3).toLongLong()});
    return nodes;
}

bool IndexStore::joinedLines(const QString& sql, int node, QByteArray& text) const
{
    const qsizetype start = text.size();
    // Puts CRLF before every line but the first of this call, the same rule SqliteLines follows.
    const auto separate = [&text, start] {
        if (text.size() > start)
            text.append("\r\n");
    };
    QSqlQuery q = m_db.prepare(sql);
    q.setForwardOnly(true);
    q.addBindValue(node);
    if (!Database::run(q))
        return false;
    while (q.next()) {
        separate();
        // Each row is a single value that already holds the whole line.
        text.append(q.value(0).toByteArray());
    }
    return true;
}

} // namespace korvane::server
