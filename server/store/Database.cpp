#include "store/Database.h"

#include "store/Schema.h"
#include "store/StoreLog.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace korvane::server {
namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("korvane-%1").arg(counter.fetchAndAddRelaxed(1));
}

bool exec(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

// Held while a PostgreSQL database is migrated, so that servers started together migrate one
// after the other.
constexpr qint64 kMigrationLock = 0x6b6f7276616e65; // "korvane"

} // namespace

Database::Database(QString connectionName, QString location, Dialect dialect)
    : m_connectionName(std::move(connectionName)), m_location(std::move(location)), m_dialect(dialect)
{}

bool Database::IsPostgresAddress(const QString& location)
{
    return location.startsWith(QStringLiteral("postgresql://")) || location.startsWith(QStringLiteral("postgres://"));
}

Database::~Database()
{
    m_reused.clear(); // before the connection goes
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<Database> Database::open(const QString& location, QString* error)
{
    const Dialect dialect = IsPostgresAddress(location) ? Dialect::PostgreSQL : Dialect::SQLite;
    std::unique_ptr<Database> database(new Database(nextConnectionName(), location, dialect));
    QSqlDatabase db =
        QSqlDatabase::addDatabase(dialect == Dialect::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                  database->m_connectionName);
    if (!database->connect(db, error))
        return nullptr;
    if (!database->configure(error) || !database->migrate(error))
        return nullptr;
    return database;
}

QSqlDatabase Database::openSibling(const QString& connectionName, QString* error) const
{
    QSqlDatabase db = QSqlDatabase::cloneDatabase(m_connectionName, connectionName);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
    }
    return db;
}

bool Database::connect(QSqlDatabase& db, QString* error) const
{
    if (!db.isValid()) {
        if (error)
            *error = m_dialect == Dialect::PostgreSQL
                         ? QStringLiteral("the PostgreSQL driver of Qt Sql is not installed (libqt6sql6-psql)")
                         : QStringLiteral("the SQLite driver of Qt Sql is not installed");
        return false;
    }
    if (m_dialect == Dialect::SQLite) {
        db.setDatabaseName(m_location);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        // postgresql://user:password@host:port/name?host=/socket/folder&option=value
        const QUrl url(m_location, QUrl::StrictMode);
        if (!url.isValid() || url.path().size() < 2) {
            if (error)
                *error = QStringLiteral("not a PostgreSQL address: postgresql://user@host:port/name");
            return false;
        }
        QUrlQuery query(url);
        db.setHostName(query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"))
                                                                  : url.host());
        query.removeAllQueryItems(QStringLiteral("host"));
        if (url.port() > 0)
            db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
        QStringList options;
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
            options.append(key + QLatin1Char('=') + value);
        db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

bool Database::configure(QString* error)
{
    QSqlDatabase db = handle();
    if (m_dialect == Dialect::PostgreSQL)
        return exec(db, QStringLiteral("SET client_min_messages = warning"), error);
    return exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), error)
           && exec(db, QStringLiteral("PRAGMA foreign_keys=ON"), error)
           && exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"), error);
}

int Database::migratableVersion(QString* error) const
{
    const int version = schemaVersion();
    if (version < 0) {
        if (error)
            *error = QStringLiteral("cannot read the schema version");
        return -1;
    }
    if (version > CurrentSchemaVersion()) {
        if (error)
            *error = QStringLiteral("the database has schema version %1, newer than this server's %2")
                         .arg(version)
                         .arg(CurrentSchemaVersion());
        return -1;
    }
    return version;
}

bool Database::migrate(QString* error)
{
    if (m_dialect == Dialect::PostgreSQL)
        return migratePostgres(error);
    const int from = migratableVersion(error);
    if (from < 0)
        return false;
    for (const Migration& migration : Migrations()) {
        if (migration.version <= from)
            continue;
        Transaction transaction(*this);
        if (!transaction.active()) {
            if (error)
                *error = handle().lastError().text();
            return false;
        }
        for (const QString& statement : migration.statements + migration.sqliteOnly) {
            if (!exec(handle(), statement, error))
                return false;
        }
        if (!exec(handle(), QStringLiteral("PRAGMA user_version=%1").arg(migration.version), error)
            || !transaction.commit()) {
            if (error && error->isEmpty())
                *error = handle().lastError().text();
            return false;
        }
        qCInfo(lcStore) << "database migrated to schema version" << migration.version;
    }
    return true;
}

// PostgreSQL keeps the schema version in a table of its own, and migrates in one transaction
// under an advisory lock: a second server started at the same moment waits, then finds the
// schema current.
bool Database::migratePostgres(QString* error)
{
    QSqlDatabase db = handle();
    Transaction transaction(*this);
    if (!transaction.active()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (!exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kMigrationLock), error)
        || !exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"), error))
        return false;
    const int from = migratableVersion(error);
    if (from < 0)
        return false;
    for (const Migration& migration : Migrations()) {
        if (migration.version <= from)
            continue;
        for (const QString& statement : migration.statements) {
            if (!exec(db, PostgresStatement(statement), error))
                return false;
        }
        for (const QString& statement : migration.postgresOnly) {
            if (!exec(db, statement, error))
                return false;
        }
    }
    if (from < CurrentSchemaVersion()) {
        if (!exec(db, QStringLiteral("DELETE FROM schema_version"), error)
            || !exec(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(CurrentSchemaVersion()),
                     error))
            return false;
    }
    if (!transaction.commit()) {
        if (error && error->isEmpty())
            *error = db.lastError().text();
        return false;
    }
    if (from < CurrentSchemaVersion())
        qCInfo(lcStore) << "database migrated to schema version" << CurrentSchemaVersion();
    return true;
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

int Database::schemaVersion() const
{
    QSqlQuery query(handle());
    if (m_dialect == Dialect::PostgreSQL) {
        if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next())
            return -1;
        return query.value(0).isNull() ? 0 : query.value(0).toInt();
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

qint64 Database::dataVersion() const
{
    if (m_dialect == Dialect::PostgreSQL)
        return -1;
    QSqlQuery query(handle());
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

bool Database::reopenIfLost() const
{
    if (m_dialect != Dialect::PostgreSQL || m_transactionDepth > 0)
        return false;
    QSqlDatabase db = handle();
    if (db.isOpen() || (m_lastReopen.isValid() && m_lastReopen.elapsed() < 1000))
        return false;
    m_lastReopen.start();
    QString error;
    if (!db.open() || !exec(db, QStringLiteral("SET client_min_messages = warning"), &error)) {
        qCWarning(lcStore) << "the connection to the database is lost and cannot be opened again:"
                           << (error.isEmpty() ? db.lastError().text() : error);
        return false;
    }
    qCWarning(lcStore) << "the connection to the database was lost and is open again";
    ++m_generation; // statements prepared on the lost connection belong to it
    return true;
}

QSqlQuery Database::prepare(const QString& sql) const
{
    reopenIfLost();
    QSqlQuery query(handle());
    if (!query.prepare(sql)) {
        // Preparing is where a lost connection shows first. Nothing has run yet, so once the
        // connection is open again the statement is simply prepared anew.
        if (reopenIfLost()) {
            query = QSqlQuery(handle());
            if (query.prepare(sql))
                return query;
        }
        qCWarning(lcStore) << "cannot prepare" << sql << query.lastError().text();
    }
    return query;
}

Database::ReusedQuery Database::reuse(const QString& sql) const
{
    reopenIfLost();
    Reused& kept = m_reused[sql];
    // Prepared again after a failed use too: it may have failed with the connection under it.
    if (!kept.query || kept.generation != m_generation || kept.query->lastError().isValid()) {
        kept.query = prepare(sql);
        // One that could not be prepared (the database is away) runs to an error now and is
        // prepared again next time.
        kept.generation = kept.query->lastError().isValid() ? -1 : m_generation;
    }
    return ReusedQuery(*this, *kept.query);
}

bool Database::ReusedQuery::run()
{
    if (m_query.exec())
        return true;
    if (m_db.reopenIfLost()) {
        const QVariantList values = m_query.boundValues();
        m_query = m_db.prepare(m_query.lastQuery());
        for (const QVariant& value : values)
            m_query.addBindValue(value);
    }
    return Database::run(m_query);
}

QSqlQuery Database::prepareInsert(const QString& sql) const
{
    return prepare(m_dialect == Dialect::PostgreSQL ? sql + QStringLiteral(" RETURNING id") : sql);
}

qint64 Database::insertedId(QSqlQuery& query) const
{
    if (m_dialect == Dialect::PostgreSQL)
        return query.next() ? query.value(0).toLongLong() : 0;
    return query.lastInsertId().toLongLong();
}

bool Database::notify(const QString& channel, const QByteArray& payload) const
{
    if (m_dialect != Dialect::PostgreSQL)
        return true;
    QSqlQuery query = prepare(QStringLiteral("SELECT pg_notify(?, ?)"));
    query.addBindValue(channel);
    query.addBindValue(QString::fromLatin1(payload));
    return run(query);
}

bool Database::run(QSqlQuery& query)
{
    if (query.exec())
        return true;
    qCWarning(lcStore) << "query failed:" << query.lastQuery() << query.lastError().text();
    return false;
}

Transaction::Transaction(const Database& db) : m_database(db), m_db(db.handle())
{
    if (m_database.m_transactionDepth > 0) {
        ++m_database.m_transactionDepth;
        m_active = true;
        return;
    }
    m_database.reopenIfLost();
    m_active = m_db.transaction();
    // A lost connection shows here first when a transaction is the first thing to run.
    if (!m_active && m_database.reopenIfLost())
        m_active = m_db.transaction();
    if (!m_active) {
        qCWarning(lcStore) << "cannot begin a transaction:" << m_db.lastError().text();
        return;
    }
    m_outer = true;
    m_database.m_transactionDepth = 1;
    m_database.m_transactionFailed = false;
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    --m_database.m_transactionDepth;
    if (m_outer)
        m_db.rollback();
    else
        m_database.m_transactionFailed = true;
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    --m_database.m_transactionDepth;
    if (!m_outer)
        return true;
    if (!m_database.m_transactionFailed && m_db.commit())
        return true;
    qCWarning(lcStore) << "commit failed:"
                       << (m_database.m_transactionFailed ? QStringLiteral("a part failed") : m_db.lastError().text());
    m_db.rollback();
    return false;
}

} // namespace korvane::server
