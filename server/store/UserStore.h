#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace korvane::server {

class Database;

// A user account. Texts are GBK bytes.
struct UserRecord
{
    qint64 id = 0;
    QByteArray name;
    QByteArray passwordHash;
    QByteArray nickname;
    QByteArray qq;
    int level = 0;
    qint64 passwordEpoch = 0; // counts the password's changes (not its rehashes at another cost)
};

// The users table. Every write is its own transaction.
class UserStore
{
public:
    explicit UserStore(const Database& db) : m_db(db) {}

    std::optional<UserRecord> find(QByteArrayView name) const;

    // Adds an account; fails (nullopt) when the name is taken or the write fails.
    std::optional<qint64> add(const UserRecord& user);

    bool setLevel(QByteArrayView name, int level);
    // A new password: its hash, and the password's epoch counts one more, which ends the
    // sessions logged in with the previous password.
    bool setPasswordHash(QByteArrayView name, QByteArrayView hash);
    // The same password hashed at another cost: replaced only while the stored hash is still
    // `previous` (a password changed meanwhile wins), and the epoch stays.
    bool replaceHash(QByteArrayView name, QByteArrayView previous, QByteArrayView hash);
    bool setNickname(QByteArrayView name, QByteArrayView nickname);

    // Every user name, in the order of the names' bytes.
    QList<QByteArray> names() const;

    // Every account with its level and password epoch, for noticing level and password changes
    // made by another process.
    QList<UserRecord> levels() const;

    int count() const;

private:
    bool update(const QString& sql, QByteArrayView name, const QVariant& value);

    const Database& m_db;
};

} // namespace korvane::server
