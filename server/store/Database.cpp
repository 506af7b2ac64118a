#include "store/Database.h"

#include "store/Schema.h"
#include "store/StoreLog.h"

#include <QAtomicInt>
#include <QSqlError>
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

} // namespace

Database::Database(QString connectionName) : m_connectionName(std::move(connectionName)) {}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<Database> Database::open(const QString& path, QString* error)
{
    std::unique_ptr<Database> database(new Database(nextConnectionName()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), database->m_connectionName);
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("the SQLite driver of Qt Sql is not installed");
        return nullptr;
    }
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return nullptr;
    }
    if (!database->configure(error) || !database->migrate(error))
        return nullptr;
    return database;
}

bool Database::configure(QString* error)
{
    QSqlDatabase db = handle();
    return exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), error)
           && exec(db, QStringLiteral("PRAGMA foreign_keys=ON"), error)
           && exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"), error);
}

bool Database::migrate(QString* error)
{
    const int from = schemaVersion();
    if (from < 0) {
        if (error)
            *error = QStringLiteral("cannot read the schema version");
        return false;
    }
    if (from > CurrentSchemaVersion()) {
        if (error)
            *error = QStringLiteral("the database has schema version %1, newer than this server's %2")
                         .arg(from)
                         .arg(CurrentSchemaVersion());
        return false;
    }
    for (const Migration& migration : Migrations()) {
        if (migration.version <= from)
            continue;
        Transaction transaction(*this);
        if (!transaction.active()) {
            if (error)
                *error = handle().lastError().text();
            return false;
        }
        for (const QString& statement : migration.statements) {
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

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

int Database::schemaVersion() const
{
    QSqlQuery query(handle());
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

qint64 Database::dataVersion() const
{
    QSqlQuery query(handle());
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

QSqlQuery Database::prepare(const QString& sql) const
{
    QSqlQuery query(handle());
    if (!query.prepare(sql))
        qCWarning(lcStore) << "cannot prepare" << sql << query.lastError().text();
    return query;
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
