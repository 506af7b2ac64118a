#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>

namespace korvane::e2e {

// Reads a server's database (its SQLite file, or its PostgreSQL database) directly, beside a
// running server (SQLite's WAL lets both in), to see what the server stored rather than what
// it answers.
class StoredData
{
public:
    explicit StoredData(const QString& databasePath);
    ~StoredData();
    StoredData(const StoredData&) = delete;
    StoredData& operator=(const StoredData&) = delete;

    bool isOpen() const { return m_open; }
    const QString& error() const { return m_error; }

    // The rows of "PRAGMA integrity_check" joined by newlines: "ok" for a sound database.
    QString integrityCheck();
    // The content of the shared file with the identifier the server answered ("SF000012").
    std::optional<QByteArray> sharedFile(QByteArrayView reference);
    // Every shared file whose content does not have the digest stored with it.
    QList<qint64> sharedFilesNotMatchingTheirDigest();
    int rowCount(const QString& table);
    // The first column of the first row of `sql` with `bound` bound to its "?" in order
    // (a null variant when there is none), e.g. a stored password hash.
    QVariant value(const QString& sql, const QVariantList& bound = {});
    // Runs a statement that changes the database; false with error() when it fails.
    bool execute(const QString& sql, const QVariantList& bound = {});

private:
    QString m_connection;
    bool m_open = false;
    bool m_onPostgres = false;
    QString m_error;
};

} // namespace korvane::e2e
