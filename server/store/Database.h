#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

namespace korvane::server {

// The server's SQLite database: one connection, opened in WAL mode with foreign keys on and a
// busy timeout (so the admin commands can write while a server runs), and migrated to the
// current schema when opened. Lives on the thread that opened it.
class Database
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) and migrates. Returns null and sets `error` on failure,
    // also when the file was made by a newer server whose schema this one does not know.
    static std::unique_ptr<Database> open(const QString& path, QString* error);

    QSqlDatabase handle() const;
    int schemaVersion() const;

    // A prepared statement on this connection.
    QSqlQuery prepare(const QString& sql) const;

    // Executes a prepared statement; logs the error and returns false on failure.
    static bool run(QSqlQuery& query);

    // SQLite's data_version: changes whenever another connection commits to the file.
    qint64 dataVersion() const;

private:
    friend class Transaction;
    explicit Database(QString connectionName);
    bool configure(QString* error);
    bool migrate(QString* error);

    QString m_connectionName;
    mutable int m_transactionDepth = 0;       // open Transaction objects
    mutable bool m_transactionFailed = false; // an inner one ended without commit
};

// A write transaction: begun on construction, rolled back on destruction unless committed.
// Transactions nest: an inner one joins the outer one, and an inner one that ends without
// commit makes the outer one roll back, so a batch of writes is all or nothing.
class Transaction
{
public:
    explicit Transaction(const Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool active() const { return m_active; }
    bool commit();

private:
    const Database& m_database;
    QSqlDatabase m_db;
    bool m_active = false;
    bool m_outer = false;
};

} // namespace korvane::server
