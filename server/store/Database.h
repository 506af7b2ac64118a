#pragma once

#include <QElapsedTimer>
#include <QHashFunctions>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>

namespace korvane::server {

// The server's database: one connection, migrated to the current schema when opened. Lives on
// the thread that opened it.
//
// A file is a SQLite database, opened in WAL mode with foreign keys on and a busy timeout (so
// the admin commands can write while a server runs). An address "postgresql://user@host:port/
// name" (with "?host=/folder" for a Unix socket) is a PostgreSQL database, which several server
// processes may share; they tell each other of changes with NOTIFY (see ChangeFeed).
class Database
{
public:
    enum class Dialect {
        SQLite,
        PostgreSQL
    };

    // Whether `location` is a PostgreSQL address rather than a file.
    static bool IsPostgresAddress(const QString& location);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) and migrates. Returns null and sets `error` on failure,
    // also when the file was made by a newer server whose schema this one does not know.
    static std::unique_ptr<Database> open(const QString& location, QString* error);

    QSqlDatabase handle() const;
    Dialect dialect() const { return m_dialect; }
    const QString& location() const { return m_location; }
    // Another connection to the same database, with its own name (for a listening connection).
    QSqlDatabase openSibling(const QString& connectionName, QString* error) const;
    int schemaVersion() const;

    // A prepared statement on this connection.
    QSqlQuery prepare(const QString& sql) const;

    // A statement prepared once on this connection and used again by every later call with the
    // same text: parsing and planning are most of a short lookup's cost. The guard it comes in
    // resets the statement when it goes, so that no read stays open (an open read would hold
    // this connection to an old snapshot of the database). Bind anew for every use; do not
    // reuse a text while an earlier guard of the same text is still alive.
    class ReusedQuery
    {
    public:
        ReusedQuery(const Database& db, QSqlQuery& query) : m_db(db), m_query(query) {}
        ~ReusedQuery() { m_query.finish(); }
        ReusedQuery(const ReusedQuery&) = delete;
        ReusedQuery& operator=(const ReusedQuery&) = delete;
        QSqlQuery& operator*() { return m_query; }
        QSqlQuery* operator->() { return &m_query; }
        // Executes it with the values bound; logs the error and returns false on failure. A
        // statement kept from before a lost connection fails first: then, outside a
        // transaction, it is prepared on the connection opened again and runs once more.
        bool run();

    private:
        const Database& m_db;
        QSqlQuery& m_query;
    };
    ReusedQuery reuse(const QString& sql) const;
    // A prepared INSERT into a table with an `id` row key, whose new id insertedId() gives after
    // run(). PostgreSQL returns it from the statement; SQLite tells the last row id.
    QSqlQuery prepareInsert(const QString& sql) const;
    qint64 insertedId(QSqlQuery& query) const;

    // Executes a prepared statement; logs the error and returns false on failure.
    static bool run(QSqlQuery& query);

    // SQLite's data_version: changes whenever another connection commits to the file. A
    // PostgreSQL database gives -1: its changes are announced with NOTIFY instead.
    qint64 dataVersion() const;

    // PostgreSQL: sends `payload` on `channel` to every listening server when the current
    // transaction commits (at once outside one). SQLite has no other server to tell: true.
    bool notify(const QString& channel, const QByteArray& payload) const;

private:
    friend class Transaction;
    Database(QString connectionName, QString location, Dialect dialect);
    bool connect(QSqlDatabase& db, QString* error) const;
    // PostgreSQL: when the connection was lost (the database restarted, or an administrator
    // ended it), opens it again, outside a transaction only, since a transaction's later
    // statements must not run on a new connection without its earlier ones. At most one
    // attempt a second while the database stays away. True when it was opened again.
    bool reopenIfLost() const;
    bool configure(QString* error);
    bool migrate(QString* error);
    bool migratePostgres(QString* error);
    // The schema version, or -1 with `error` set when it cannot be read or is newer than
    // this server's.
    int migratableVersion(QString* error) const;

    QString m_connectionName;
    QString m_location;
    Dialect m_dialect;
    mutable int m_transactionDepth = 0;       // open Transaction objects
    mutable bool m_transactionFailed = false; // an inner one ended without commit
    mutable QElapsedTimer m_lastReopen;
    // Statements prepared for reuse, by their text, each with the opening of the connection it
    // was prepared on (counted up when a lost connection is opened again). The map keeps each
    // statement in its place while others are added.
    struct Reused
    {
        std::optional<QSqlQuery> query;
        int generation = -1;
    };
    struct TextHash
    {
        size_t operator()(const QString& text) const { return qHash(text); }
    };
    mutable std::unordered_map<QString, Reused, TextHash> m_reused;
    mutable int m_generation = 0;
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
