#include "store/ArchiveHistory.h"

#include "store/Blob.h"
#include "store/Database.h"
#include "store/StoreLog.h"
#include "store/VersionCodec.h"
#include "text/DigestText.h"
#include "wire/PackedBlock.h"

#include <QHash>
#include <QSet>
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

enum Packing : int {
    kRaw = 0,
    kPacked = 1,
    kDelta = 2,
};

// How many versions in a row are stored against the same base before a version is packed on
// its own again (the next base).
constexpr int kDeltaRun = 64;

struct Encoded
{
    QByteArray bytes;
    int packing = kRaw;
    int base = 0;
};

// `content` against `base` when that makes it small, else packed on its own.
Encoded encode(QByteArrayView content, int baseNumber, const std::optional<QByteArray>& base)
{
    if (content.isEmpty())
        return {QByteArray(""), kRaw, 0};
    if (baseNumber > 0 && base && !base->isEmpty()) {
        QByteArray delta = DeflateAgainst(content, *base);
        if (!delta.isEmpty() && delta.size() * 3 <= content.size())
            return {std::move(delta), kDelta, baseNumber};
    }
    return {Pack(content), kPacked, 0};
}

bool store(const Database& db, qint64 deviceId, int number, const Encoded& e)
{
    QSqlQuery q = db.prepare(QStringLiteral(
        "UPDATE archive_versions SET content = ?, packing = ?, base = ? WHERE device_id = ? AND number = ?"));
    q.addBindValue(Blob(e.bytes));
    q.addBindValue(e.packing);
    q.addBindValue(e.base > 0 ? QVariant(e.base) : QVariant());
    q.addBindValue(deviceId);
    q.addBindValue(number);
    return Database::run(q) && q.numRowsAffected() == 1;
}

std::optional<ArchiveVersion> newest(const Database& db, qint64 deviceId)
{
    QSqlQuery q =
        db.prepare(QStringLiteral("SELECT %1 FROM archive_versions WHERE device_id = ? ORDER BY number DESC LIMIT 1")
                       .arg(kColumns));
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
    // The base: the newest version of the last kDeltaRun that is not itself stored against one.
    int baseNumber = 0;
    std::optional<QByteArray> base;
    {
        QSqlQuery b = m_db.prepare(QStringLiteral(
            "SELECT number, content, packing, base, size, digest FROM archive_versions WHERE device_id = ?"
            " AND packing != 2 AND number > ? ORDER BY number DESC LIMIT 1"));
        b.addBindValue(deviceId);
        b.addBindValue(number - kDeltaRun);
        if (Database::run(b) && b.next()) {
            baseNumber = b.value(0).toInt();
            base = decode(b, 1, deviceId, baseNumber, true);
        }
    }
    const Encoded encoded = encode(content, baseNumber, base);
    QSqlQuery q = m_db.prepare(
        QStringLiteral("INSERT INTO archive_versions (device_id, number, content, packing, base, size, digest,"
                       " saved_at, saved_by, components_shown, changes_shown, view_password, restored_from)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(deviceId);
    q.addBindValue(number);
    q.addBindValue(Blob(encoded.bytes));
    q.addBindValue(encoded.packing);
    q.addBindValue(encoded.base > 0 ? QVariant(encoded.base) : QVariant());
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

std::optional<QByteArray> ArchiveHistory::content(qint64 deviceId, int number, bool asBase) const
{
    QSqlQuery q = m_db.prepare(QStringLiteral(
        "SELECT content, packing, base, size, digest FROM archive_versions WHERE device_id = ? AND number = ?"));
    q.addBindValue(deviceId);
    q.addBindValue(number);
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    return decode(q, 0, deviceId, number, asBase);
}

std::optional<QByteArray> ArchiveHistory::decode(const QSqlQuery& q, int first, qint64 deviceId, int number,
                                                 bool asBase) const
{
    const QByteArray stored = q.value(first).toByteArray();
    const int packing = q.value(first + 1).toInt();
    const qsizetype size = q.value(first + 3).toLongLong();
    std::optional<QByteArray> content;
    if (packing == kRaw)
        content = stored;
    else if (packing == kPacked)
        content = Unpack(stored);
    else if (packing == kDelta && !asBase) {
        // A base is never stored against another version, so this goes one step deep.
        if (const std::optional<QByteArray> base = this->content(deviceId, q.value(first + 2).toInt(), true))
            content = InflateAgainst(stored, *base, size);
    }
    if (!content || content->size() != size || DigestText(*content) != q.value(first + 4).toByteArray()) {
        qCWarning(lcStore) << "version" << number << "of device" << deviceId << "is damaged";
        return std::nullopt;
    }
    if (content->isNull())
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
    const QSet<int> dropping(numbers.begin(), numbers.end());
    // Kept versions stored against a base that goes are read now and stored again: the first of
    // them on its own, as the new base of the others.
    QList<std::pair<int, int>> orphans; // number, old base
    {
        QSqlQuery q = m_db.prepare(QStringLiteral(
            "SELECT number, base FROM archive_versions WHERE device_id = ? AND packing = 2 ORDER BY number"));
        q.addBindValue(deviceId);
        if (!Database::run(q))
            return false;
        while (q.next()) {
            const int number = q.value(0).toInt();
            const int base = q.value(1).toInt();
            if (dropping.contains(base) && !dropping.contains(number))
                orphans.append({number, base});
        }
    }
    QList<std::pair<int, QByteArray>> contents;
    for (const auto& [number, base] : orphans) {
        std::optional<QByteArray> content = this->content(deviceId, number);
        if (!content)
            return false; // a damaged version is not dropped around: nothing changes
        contents.append({number, std::move(*content)});
    }
    for (const int number : numbers) {
        QSqlQuery q = m_db.prepare(QStringLiteral("DELETE FROM archive_versions WHERE device_id = ? AND number = ?"));
        q.addBindValue(deviceId);
        q.addBindValue(number);
        if (!Database::run(q))
            return false;
    }
    QHash<int, std::pair<int, QByteArray>> newBase; // old base: the version that replaces it
    for (qsizetype i = 0; i < orphans.size(); ++i) {
        const int number = orphans[i].first;
        const int oldBase = orphans[i].second;
        const QByteArray& content = contents[i].second;
        const auto replacement = newBase.constFind(oldBase);
        const Encoded encoded = replacement == newBase.constEnd()
                                    ? encode(content, 0, std::nullopt)
                                    : encode(content, replacement->first, replacement->second);
        if (!store(m_db, deviceId, number, encoded))
            return false;
        if (replacement == newBase.constEnd() && encoded.packing != kDelta)
            newBase.insert(oldBase, {number, content});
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
