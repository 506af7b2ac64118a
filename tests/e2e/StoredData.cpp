/*
 * Opens a private, named Qt SQL connection to the server's database, either an SQLite file or a
 * PostgreSQL URL, so tests can query and change stored data directly. The constructor picks the
 * driver and records whether opening worked. Each method fetches that connection by name without
 * reopening it, and the destructor closes and removes it. Failures are reported in the return
 * value: -1, a null variant, nullopt, a message string, or false with error().
 */
#include "StoredData.h"

#include "text/DigestText.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace korvane::e2e {

StoredData::StoredData(const QString& databasePath)
{
    // A process-wide atomic counter gives each instance its own connection name, such as
    // "stored-data-0" and then "stored-data-1", so two live StoredData objects never replace each
    // other's connection.
    static QAtomicInt counter;
    m_connection = QStringLiteral("stored-data-%1").arg(counter.fetchAndAddRelaxed(1));
    m_onPostgres = databasePath.startsWith(QStringLiteral("postgresql://"));
    QSqlDatabase db;
    if (m_onPostgres) {
        // postgresql://USER@HOST:PORT/NAME[?host=SOCKET_FOLDER], as the server takes it.
        const QUrl url(databasePath);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        // A query such as "host=/some/folder" names a socket folder that replaces the URL host;
        // mid(5) drops the "host=" prefix. This applies only when the query begins with it.
        const QString query = url.query(QUrl::FullyDecoded);
        db.setHostName(query.startsWith(QStringLiteral("host=")) ? query.mid(5) : url.host());
        // QUrl::port() is -1 when the URL has no port, so the driver's default port stays.
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        // The path is "/NAME"; mid(1) drops the leading slash.
        db.setDatabaseName(url.path().mid(1));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(databasePath);
        // A lock held by the running server is waited on for up to ten seconds instead of failing
        // at once as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    m_open = db.open();
    if (!m_open)
        m_error = db.lastError().text();
}

StoredData::~StoredData()
{
    {
        // Passing false fetches the connection without opening it. The inner scope destroys this
        // handle before removeDatabase, which Qt expects to find no handle still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString StoredData::integrityCheck()
{
    if (m_onPostgres)
        return QStringLiteral("integrity_check is SQLite's; this is a PostgreSQL database");
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
        return QStringLiteral("integrity_check failed to run: ") + query.lastError().text();
    QStringList rows;
    while (query.next())
        rows.append(query.value(0).toString());
    return rows.join(u'\n');
}

std::optional<QByteArray> StoredData::sharedFile(QByteArrayView reference)
{
    if (!reference.startsWith("SF"))
        return std::nullopt;
    bool ok = false;
    // "SF000012" becomes "000012" and then 12. Anything that is not a number leaves ok false.
    const qint64 id = reference.sliced(2).toByteArray().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT content FROM shared_files WHERE id = ?"));
    query.addBindValue(id);
    // A failed query and a missing row both give nullopt.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
}

QList<qint64> StoredData::sharedFilesNotMatchingTheirDigest()
{
    QList<qint64> bad;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // A failed query returns {-1}, which differs from the empty list a sound table gives.
    if (!query.exec(QStringLiteral("SELECT id, content, digest FROM shared_files")))
        return {-1};
    while (query.next()) {
        if (DigestText(query.value(1).toByteArray()) != query.value(2).toByteArray())
            bad.append(query.value(0).toLongLong());
    }
    return bad;
}

int StoredData::rowCount(const QString& table)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // The table name is concatenated into the SQL rather than bound, so it must be a plain table
    // name.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QVariant StoredData::value(const QString& sql, const QVariantList& bound)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(sql);
    for (const QVariant& value : bound)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0);
}

bool StoredData::execute(const QString& sql, const QVariantList& bound)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(sql);
    for (const QVariant& value : bound)
        query.addBindValue(value);
    if (query.exec())
        return true;
    // The error is kept for error(). A later success does not clear it.
    m_error = query.lastError().text();
    return false;
}

} // namespace korvane::e2e
