#include "store/ArchiveHistory.h"

#include "store/Blob.h"
#include "store/Database.h"
#include "store/StoreLog.h"
#include "text/DigestText.h"
#include "wire/PackedBlock.h"

#include <QVariant>

namespace korvane::server {
namespace {

const QString kColumns = QStringLiteral("number, saved_at, saved_by, size, LENGTH(content), digest, components_shown,"
                                        " changes_shown, view_password, restored_from");

ArchiveVersion readVersion(const QSqlQuery& q)
{
    ArchiveVersion v;
    v.number = q.value(0).toInt();
    v.savedAt = ReadStoredTime(q.value(1).toString());
    v.savedBy = q.value(2).toByteArray();
    v.size = q.value(3).toLongLong();
    v.stored = q.value(4).toLongLong();
    v.digest = q.value(5).toByteArray();
    v.shown = ShownFields{q.value(6).toByteArray(), q.value(7).toByteArray(), q.value(8).toByteArray()};
    v.restoredFrom = q.value(9).toInt();
    return v;
}

bool sameState(const ArchiveVersion& v, const QByteArray& digest, const ShownFields& shown)
{
    return v.digest == digest && v.shown.componentsShown == shown.componentsShown
           && v.shown.changesShown == shown.changesShown && v.shown.viewPassword == shown.viewPassword;
}

std::optional<ArchiveVersion> newest(const Database& db, qint64 deviceId)
{
    QSqlQuery q = db.prepare(
        QStringLiteral("SELECT %1 FROM archive_versions WHERE device_id = ? ORDER BY number DESC LIMIT 1").arg(kColumns));
    q.addBindValue(deviceId);
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    return readVersion(q);
}

} // namespace

QString StoredTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QDateTime ReadStoredTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    return time.isValid() ? time.toUTC() : time;
}

std::optional<int> ArchiveHistory::record(qint64 deviceId, QByteArrayView content, const ShownFields& shown,
                                          QByteArrayView savedBy, const QDateTime& savedAt, int restoredFrom)
{
    const QByteArray digest = DigestText(content);
    Transaction transaction(m_db);
    const std::optional<ArchiveVersion> last = newest(m_db, deviceId);
    if (last && restoredFrom == 0 && sameState(*last, digest, shown))
        return transaction.commit() ? std::optional(last->number) : std::nullopt;
    const int number = last ? last->number + 1 : 1;
    // An empty archive is kept as it is: an empty block could not be told from a damaged one.
    const bool packed = !content.isEmpty();
    QSqlQuery q = m_db.prepare(
        QStringLiteral("INSERT INTO archive_versions (device_id, number, content, packed, size, digest, saved_at,"
                       " saved_by, components_shown, changes_shown, view_password, restored_from)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(deviceId);
    q.addBindValue(number);
    q.addBindValue(Blob(packed ? QByteArrayView(Pack(content)) : content));
    q.addBindValue(packed ? 1 : 0);
    q.addBindValue(qint64(content.size()));
    q.addBindValue(QString::fromLatin1(digest));
    q.addBindValue(StoredTime(savedAt));
    q.addBindValue(Blob(savedBy));
    q.addBindValue(Blob(shown.componentsShown));
    q.addBindValue(Blob(shown.changesShown));
    q.addBindValue(Blob(shown.viewPassword));
    q.addBindValue(restoredFrom > 0 ? QVariant(restoredFrom) : QVariant());
    if (!Database::run(q) || !transaction.commit())
        return std::nullopt;
    return number;
}

QList<ArchiveVersion> ArchiveHistory::versions(qint64 deviceId) const
{
    QSqlQuery q = m_db.prepare(
        QStringLiteral("SELECT %1 FROM archive_versions WHERE device_id = ? ORDER BY number").arg(kColumns));
    q.addBindValue(deviceId);
    QList<ArchiveVersion> list;
    if (Database::run(q)) {
        while (q.next())
            list.append(readVersion(q));
    }
    return list;
}

std::optional<ArchiveVersion> ArchiveHistory::version(qint64 deviceId, int number) const
{
    QSqlQuery q = m_db.prepare(
        QStringLiteral("SELECT %1 FROM archive_versions WHERE device_id = ? AND number = ?").arg(kColumns));
    q.addBindValue(deviceId);
    q.addBindValue(number);
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    return readVersion(q);
}

std::optional<QByteArray> ArchiveHistory::content(qint64 deviceId, int number) const
{
    QSqlQuery q = m_db.prepare(QStringLiteral(
        "SELECT content, packed, size, digest FROM archive_versions WHERE device_id = ? AND number = ?"));
    q.addBindValue(deviceId);
    q.addBindValue(number);
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    const QByteArray stored = q.value(0).toByteArray();
    QByteArray content = q.value(1).toInt() == 1 ? Unpack(stored) : stored;
    if (content.size() != q.value(2).toLongLong() || DigestText(content) != q.value(3).toByteArray()) {
        qCWarning(lcStore) << "version" << number << "of device" << deviceId << "is damaged";
        return std::nullopt;
    }
    if (content.isNull())
        content = QByteArray("");
    return content;
}

std::optional<LastSave> ArchiveHistory::lastSave(qint64 deviceId) const
{
    const std::optional<ArchiveVersion> last = newest(m_db, deviceId);
    if (!last)
        return std::nullopt;
    return LastSave{last->savedBy, last->savedAt};
}

bool ArchiveHistory::remove(qint64 deviceId, const QList<int>& numbers)
{
    Transaction transaction(m_db);
    for (const int number : numbers) {
        QSqlQuery q = m_db.prepare(QStringLiteral("DELETE FROM archive_versions WHERE device_id = ? AND number = ?"));
        q.addBindValue(deviceId);
        q.addBindValue(number);
        if (!Database::run(q))
            return false;
    }
    return transaction.commit();
}

QList<qint64> ArchiveHistory::devicesWithVersionsBefore(const QDateTime& time) const
{
    QSqlQuery q = m_db.prepare(
        QStringLiteral("SELECT DISTINCT device_id FROM archive_versions WHERE saved_at < ? ORDER BY device_id"));
    q.addBindValue(StoredTime(time));
    QList<qint64> ids;
    if (Database::run(q)) {
        while (q.next())
            ids.append(q.value(0).toLongLong());
    }
    return ids;
}

} // namespace korvane::server
