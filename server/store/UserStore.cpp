/*
 * Reads and writes the users table: lookups by name, account creation, and single-column updates.
 * Each write runs in its own Transaction, which is committed only after the statement succeeds.
 * Names, nicknames and qq are bound as blobs, and password hashes as Latin-1 text. A password
 * change also raises password_epoch, while replaceHash swaps the hash only if it still equals the
 * expected previous one and leaves the epoch as it is. names, levels and count give list and
 * summary views, and a failed query there yields an empty list or zero.
 */
#include "store/UserStore.h"

#include "store/Blob.h"
#include "store/Database.h"

#include <QDateTime>
#include <QVariant>

namespace korvane::server {
namespace {

// Positions 0 to 6 must follow the column order of find's SELECT: id, name, password_hash,
// nickname, qq, level, password_epoch.
UserRecord readUser(const QSqlQuery& q)
{
    UserRecord user;
    user.id = q.value(0).toLongLong();
    user.name = q.value(1).toByteArray();
    user.passwordHash = q.value(2).toByteArray();
    user.nickname = q.value(3).toByteArray();
    user.qq = q.value(4).toByteArray();
    user.level = q.value(5).toInt();
    user.passwordEpoch = q.value(6).toLongLong();
    return user;
}

} // namespace

std::optional<UserRecord> UserStore::find(QByteArrayView name) const
{
    QSqlQuery q =
        m_db.prepare(QStringLiteral("SELECT id, name, password_hash, nickname, qq, level, password_epoch FROM users"
                                    " WHERE name = ?"));
    q.addBindValue(Blob(name));
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    return readUser(q);
}

// user.id and user.passwordEpoch are not written. The new row id comes back from insertedId and is
// returned only after the commit succeeds.
std::optional<qint64> UserStore::add(const UserRecord& user)
{
    Transaction transaction(m_db);
    QSqlQuery q =
        m_db.prepareInsert(QStringLiteral("INSERT INTO users (name, password_hash, nickname, qq, level, created_at)"
                                          " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(Blob(user.name));
    q.addBindValue(QString::fromLatin1(user.passwordHash));
    q.addBindValue(Blob(user.nickname));
    q.addBindValue(Blob(user.qq));
    q.addBindValue(user.level);
    q.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (!Database::run(q))
        return std::nullopt;
    const qint64 id = m_db.insertedId(q);
    if (!transaction.commit())
        return std::nullopt;
    return id;
}

// Shared by the single-column setters. The sql must have two placeholders, the new value first and
// the name second. Requiring exactly one affected row turns an unknown name into a failure, and
// the transaction is then not committed.
bool UserStore::update(const QString& sql, QByteArrayView name, const QVariant& value)
{
    Transaction transaction(m_db);
    QSqlQuery q = m_db.prepare(sql);
    q.addBindValue(value);
    q.addBindValue(Blob(name));
    if (!Database::run(q) || q.numRowsAffected() != 1)
        return false;
    return transaction.commit();
}

bool UserStore::setLevel(QByteArrayView name, int level)
{
    return update(QStringLiteral("UPDATE users SET level = ? WHERE name = ?"), name, level);
}

bool UserStore::setPasswordHash(QByteArrayView name, QByteArrayView hash)
{
    // The hash and the epoch change in one statement, so no reader sees the new hash with the old
    // epoch.
    return update(
        QStringLiteral("UPDATE users SET password_hash = ?, password_epoch = password_epoch + 1 WHERE name = ?"), name,
        QString::fromLatin1(hash));
}

// A compare-and-swap on the hash. If a password change stored another hash after `previous` was
// read, no row matches, numRowsAffected is 0, and the rehash is given up.
bool UserStore::replaceHash(QByteArrayView name, QByteArrayView previous, QByteArrayView hash)
{
    Transaction transaction(m_db);
    QSqlQuery q =
        m_db.prepare(QStringLiteral("UPDATE users SET password_hash = ? WHERE name = ? AND password_hash = ?"));
    q.addBindValue(QString::fromLatin1(hash));
    q.addBindValue(Blob(name));
    q.addBindValue(QString::fromLatin1(previous));
    if (!Database::run(q) || q.numRowsAffected() != 1)
        return false;
    return transaction.commit();
}

bool UserStore::setNickname(QByteArrayView name, QByteArrayView nickname)
{
    // The nickname is bound as a Blob, like name and qq, and not as Latin-1 text like the hash.
    return update(QStringLiteral("UPDATE users SET nickname = ? WHERE name = ?"), name, Blob(nickname));
}

QList<QByteArray> UserStore::names() const
{
    QList<QByteArray> names;
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT name FROM users ORDER BY name"));
    if (Database::run(q)) {
        while (q.next())
            names.append(q.value(0).toByteArray());
    }
    return names;
}

QList<UserRecord> UserStore::levels() const
{
    QList<UserRecord> users;
    // Only name, level and epoch are filled in. The other UserRecord fields keep their defaults:
    // id 0 and empty texts.
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT name, level, password_epoch FROM users"));
    if (Database::run(q)) {
        while (q.next()) {
            UserRecord user;
            user.name = q.value(0).toByteArray();
            user.level = q.value(1).toInt();
            user.passwordEpoch = q.value(2).toLongLong();
            users.append(user);
        }
    }
    return users;
}

int UserStore::count() const
{
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM users"));
    // A failed query reads as zero users.
    return Database::run(q) && q.next() ? q.value(0).toInt() : 0;
}

} // namespace korvane::server
