/*
 * Reads plan items, applies a batch of changes to them, and claims the firing of one item in one
 * minute. Every read uses kSelect, and readItem maps its columns by position into PlanItem. apply
 * runs all changes of a save in one Transaction. claimFiring records a firing in plan_firings on
 * PostgreSQL, so only the first server to claim an item and minute sends it.
 */
#include "store/PlanStore.h"

#include "store/Blob.h"
#include "store/ChangeFeed.h"
#include "store/Database.h"

#include <QDateTime>
#include <QVariant>

namespace korvane::server {
namespace {

// The column order here is the order of the indices readItem uses.
const QString kSelect =
    QStringLiteral("SELECT id, device_text, recipients, task_type, task_time, content FROM plan_items");

PlanItem readItem(const QSqlQuery& q)
{
    return PlanItem{q.value(0).toLongLong(),  q.value(1).toByteArray(), q.value(2).toByteArray(),
                    q.value(3).toByteArray(), q.value(4).toByteArray(), q.value(5).toByteArray()};
}

QList<PlanItem> readAll(QSqlQuery& q)
{
    QList<PlanItem> items;
    // A failed query returns an empty list, the same as no rows.
    if (Database::run(q)) {
        while (q.next())
            items.append(readItem(q));
    }
    return items;
}

} // namespace

QList<PlanItem> PlanStore::items(QByteArrayView deviceText) const
{
    // Bound as a Blob, the device text is compared byte for byte with the stored BLOB.
    QSqlQuery q = m_db.prepare(kSelect + QStringLiteral(" WHERE device_text = ? ORDER BY id"));
    q.addBindValue(Blob(deviceText));
    return readAll(q);
}

QList<PlanItem> PlanStore::all() const
{
    QSqlQuery q = m_db.prepare(kSelect + QStringLiteral(" ORDER BY id"));
    return readAll(q);
}

std::optional<PlanItem> PlanStore::find(qint64 id) const
{
    QSqlQuery q = m_db.prepare(kSelect + QStringLiteral(" WHERE id = ?"));
    q.addBindValue(id);
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    return readItem(q);
}

std::optional<PlanSaveResult> PlanStore::apply(const QList<PlanChange>& changes, QByteArrayView user)
{
    Transaction transaction(m_db);
    // One timestamp serves every change of the save.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    PlanSaveResult result;
    for (const PlanChange& change : changes) {
        const PlanItem& item = change.item;
        // q needs a value before the switch; each case replaces it with its prepared statement.
        QSqlQuery q(m_db.handle());
        switch (change.kind) {
        case PlanChange::Kind::Add:
            q = m_db.prepare(
                QStringLiteral("INSERT INTO plan_items (device_text, recipients, task_type, task_time, content,"
                               " created_by, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            q.addBindValue(Blob(item.deviceText));
            q.addBindValue(Blob(item.recipients));
            q.addBindValue(Blob(item.taskType));
            q.addBindValue(Blob(item.taskTime));
            q.addBindValue(Blob(item.content));
            q.addBindValue(Blob(user));
            q.addBindValue(now);
            // Any failed statement returns without committing, and the counts so far are
            // discarded.
            if (!Database::run(q))
                return std::nullopt;
            // For example, a save of two adds and one delete yields added 2, updated 0, deleted 1.
            ++result.added;
            break;
        case PlanChange::Kind::Update:
            q = m_db.prepare(
                QStringLiteral("UPDATE plan_items SET device_text = ?, recipients = ?, task_type = ?, task_time = ?,"
                               " content = ?, updated_at = ? WHERE id = ?"));
            q.addBindValue(Blob(item.deviceText));
            q.addBindValue(Blob(item.recipients));
            q.addBindValue(Blob(item.taskType));
            q.addBindValue(Blob(item.taskTime));
            q.addBindValue(Blob(item.content));
            q.addBindValue(now);
            q.addBindValue(item.id);
            // An id that matches no row affects 0 rows and fails the whole save.
            if (!Database::run(q) || q.numRowsAffected() != 1)
                return std::nullopt;
            ++result.updated;
            break;
        case PlanChange::Kind::Delete:
            q = m_db.prepare(QStringLiteral("DELETE FROM plan_items WHERE id = ?"));
            q.addBindValue(item.id);
            if (!Database::run(q) || q.numRowsAffected() != 1)
                return std::nullopt;
            ++result.deleted;
            break;
        }
    }
    if (!transaction.commit())
        return std::nullopt;
    return result;
}

bool PlanStore::claimFiring(qint64 id, const QString& minute, const QDateTime& nowUtc) const
{
    // Without PostgreSQL the database is not touched at all.
    if (m_db.dialect() != Database::Dialect::PostgreSQL)
        return true;
    Transaction transaction(m_db);
    QSqlQuery claim = m_db.prepare(
        QStringLiteral("INSERT INTO plan_firings (item_id, minute, fired_at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"));
    claim.addBindValue(id);
    claim.addBindValue(minute);
    claim.addBindValue(nowUtc.toString(Qt::ISODate));
    // ON CONFLICT DO NOTHING makes a second claim of the same item and minute affect 0 rows, so
    // that server gets false.
    if (!Database::run(claim) || claim.numRowsAffected() != 1)
        return false;
    // Claims older than the longest catch-up of any server are of no more use.
    QSqlQuery old = m_db.prepare(QStringLiteral("DELETE FROM plan_firings WHERE fired_at < ?"));
    // Claims older than two days before nowUtc are deleted on every successful claim.
    old.addBindValue(nowUtc.addDays(-2).toString(Qt::ISODate));
    if (!Database::run(old))
        return false;
    // The notification is sent inside the transaction. For item 42 its payload is "42 " followed
    // by the minute's Latin-1 bytes.
    if (!m_db.notify(QString::fromLatin1(ChangeFeed::kPlanChannel),
                     ChangeFeed::announcement(QByteArray::number(id) + ' ' + minute.toLatin1())))
        return false;
    // The claim holds only once this commit succeeds.
    return transaction.commit();
}

} // namespace korvane::server
