/*
 * Reads and writes device rows and their archive files through the shared Database, with each
 * write inside a Transaction so that calls made inside another write join one all-or-nothing
 * batch. Every lookup selects the same column list, and readDevice turns each row into a
 * DeviceRecord by column position. Every archive write goes through writeArchive: it upserts the
 * current archive row, reads the device back for its shown fields, and records a version with
 * ArchiveHistory in the same transaction. saveArchive and restoreVersion write the shown fields
 * first, so the version records the new ones. The clock stamps each version.
 */
#include "store/DeviceStore.h"

#include "store/ArchiveHistory.h"
#include "store/Blob.h"
#include "store/Database.h"
#include "text/DigestText.h"

#include <QDateTime>
#include <QVariant>

namespace korvane::server {
namespace {

// readDevice reads these columns by index in this order, so adding or moving a column means
// changing both places.
const QString kColumns =
    QStringLiteral("d.id, d.node, d.name, d.number, d.components_shown, d.changes_shown, d.view_password, d.qr_page");

// Maps columns by position: 0 is the id, 1 is the node, and 2 to 7 are the byte fields, in the
// order of kColumns.
DeviceRecord readDevice(const QSqlQuery& q)
{
    DeviceRecord d;
    d.id = q.value(0).toLongLong();
    d.node = q.value(1).toInt();
    d.name = q.value(2).toByteArray();
    d.number = q.value(3).toByteArray();
    d.componentsShown = q.value(4).toByteArray();
    d.changesShown = q.value(5).toByteArray();
    d.viewPassword = q.value(6).toByteArray();
    d.qrPage = q.value(7).toByteArray();
    return d;
}

// A failed statement gives an empty list, which callers cannot tell apart from a search with no
// matches.
QList<DeviceRecord> readAll(QSqlQuery& q)
{
    QList<DeviceRecord> devices;
    if (Database::run(q)) {
        while (q.next())
            devices.append(readDevice(q));
    }
    return devices;
}

} // namespace

DeviceStore::DeviceStore(const Database& db, Clock clock) : m_db(db), m_clock(std::move(clock))
{
    // An empty Clock is replaced here, so writeArchive can always call m_clock. The default gives
    // the current UTC time.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
}

std::optional<DeviceRecord> DeviceStore::find(qint64 id) const
{
    // Asked for with nearly every request about a device.
    static const QString sql = QStringLiteral("SELECT %1 FROM devices d WHERE d.id = ?").arg(kColumns);
    // Because the text is built once in a static, every call hands reuse the identical string and
    // gets the statement that was already prepared. readDevice copies the row before the guard
    // resets the statement on return.
    Database::ReusedQuery q = m_db.reuse(sql);
    q->addBindValue(id);
    // A missing row and a failed statement both give nullopt.
    if (!q.run() || !q->next())
        return std::nullopt;
    return readDevice(*q);
}

std::optional<DeviceRecord> DeviceStore::findByNumber(QByteArrayView number) const
{
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT %1 FROM devices d WHERE d.number = ?").arg(kColumns));
    // The number is bound through Blob, the same way add and update bind it, so the comparison
    // matches the stored bytes.
    q.addBindValue(Blob(number));
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    return readDevice(q);
}

QList<DeviceRecord> DeviceStore::findByQrPage(QByteArrayView qrPage) const
{
    QSqlQuery q =
        m_db.prepare(QStringLiteral("SELECT %1 FROM devices d WHERE d.qr_page = ? ORDER BY d.id").arg(kColumns));
    q.addBindValue(Blob(qrPage));
    return readAll(q);
}

QList<DeviceRecord> DeviceStore::findByText(QByteArrayView text) const
{
    QSqlQuery q = m_db.prepare(
        QStringLiteral("SELECT %1 FROM devices d WHERE d.number = ? OR d.name = ? ORDER BY d.id").arg(kColumns));
    // One text is bound to both placeholders. A device whose number and name both equal it is
    // still one row, so it appears once.
    q.addBindValue(Blob(text));
    q.addBindValue(Blob(text));
    return readAll(q);
}

QList<DeviceRecord> DeviceStore::devicesUnder(int node) const
{
    // Rows of nodes without a parent sort first, because false sorts before true. So for a
    // top-level node, its own devices come before its units' devices. Units then follow by
    // position, and devices within a node follow by id.
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT %1 FROM devices d JOIN org_nodes n ON n.value = d.node"
                                              " WHERE n.value = ? OR n.parent = ?"
                                              " ORDER BY n.parent IS NOT NULL, n.position, d.id")
                                   .arg(kColumns));
    q.addBindValue(node);
    q.addBindValue(node);
    return readAll(q);
}

std::optional<qint64> DeviceStore::add(const DeviceRecord& device, QByteArrayView archive)
{
    // If any later step fails, destroying this Transaction rolls back the insert. Inside an outer
    // transaction, the failure also makes the outer one roll back.
    Transaction transaction(m_db);
    // A device without an id of its own gets the next one.
    const bool ownId = device.id > 0;
    QSqlQuery q = m_db.prepareInsert(
        ownId ? QStringLiteral("INSERT INTO devices (id, node, name, number, components_shown, changes_shown,"
                               " view_password, qr_page) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
              : QStringLiteral("INSERT INTO devices (node, name, number, components_shown, changes_shown,"
                               " view_password, qr_page) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    if (ownId)
        q.addBindValue(device.id);
    q.addBindValue(device.node);
    q.addBindValue(Blob(device.name));
    q.addBindValue(Blob(device.number));
    q.addBindValue(Blob(device.componentsShown));
    q.addBindValue(Blob(device.changesShown));
    q.addBindValue(Blob(device.viewPassword));
    q.addBindValue(Blob(device.qrPage));
    if (!Database::run(q))
        return std::nullopt;
    // The id is either the one that was given or the one the database generated.
    const qint64 id = m_db.insertedId(q);
    // PostgreSQL's identity counts on only by itself: after an id given here it must skip it.
    if (ownId && m_db.dialect() == Database::Dialect::PostgreSQL) {
        QSqlQuery skip = m_db.prepare(QStringLiteral(
            "SELECT setval(pg_get_serial_sequence('devices', 'id'), GREATEST((SELECT MAX(id) FROM devices), 1))"));
        if (!Database::run(skip))
            return std::nullopt;
    }
    // The first archive is written with an empty updatedBy, and its version is recorded in this
    // same transaction.
    if (!writeArchive(id, archive, {}) || !transaction.commit())
        return std::nullopt;
    return id;
}

bool DeviceStore::update(const DeviceRecord& device)
{
    Transaction transaction(m_db);
    QSqlQuery q =
        m_db.prepare(QStringLiteral("UPDATE devices SET node = ?, name = ?, components_shown = ?, changes_shown = ?,"
                                    " view_password = ?, qr_page = ? WHERE number = ?"));
    q.addBindValue(device.node);
    q.addBindValue(Blob(device.name));
    q.addBindValue(Blob(device.componentsShown));
    q.addBindValue(Blob(device.changesShown));
    q.addBindValue(Blob(device.viewPassword));
    q.addBindValue(Blob(device.qrPage));
    q.addBindValue(Blob(device.number));
    // Devices are matched by number, not id. Requiring exactly one affected row makes an unknown
    // number fail, and the uncommitted transaction then rolls back.
    return Database::run(q) && q.numRowsAffected() == 1 && transaction.commit();
}

std::optional<ArchiveRecord> DeviceStore::archive(qint64 id) const
{
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT content, digest FROM archives WHERE device_id = ?"));
    q.addBindValue(id);
    // A device without an archive row gives nullopt here, whereas archiveDigest gives the digest
    // of empty content.
    if (!Database::run(q) || !q.next())
        return std::nullopt;
    return ArchiveRecord{q.value(0).toByteArray(), q.value(1).toByteArray()};
}

QByteArray DeviceStore::archiveDigest(qint64 id) const
{
    // Asked for whenever a client opens an archive.
    Database::ReusedQuery q = m_db.reuse(QStringLiteral("SELECT digest FROM archives WHERE device_id = ?"));
    q->addBindValue(id);
    if (!q.run() || !q->next())
        return DigestText({}); // a device without an archive has an empty file
    return q->value(0).toByteArray();
}

// The current archive and, unless it is unchanged, a new version holding it with the device's
// index fields as they are now.
std::optional<int> DeviceStore::writeArchive(qint64 id, QByteArrayView content, QByteArrayView updatedBy,
                                             int restoredFrom)
{
    // The time is taken once, so the archive row's updated_at and the version's time are equal.
    const QDateTime at = m_clock();
    Transaction transaction(m_db);
    // The upsert holds the device's archive row until the end of the transaction, so saves of
    // one device by two servers on a PostgreSQL database (read committed) take turns, and the
    // second numbers its version after the first's.
    QSqlQuery q = m_db.prepare(QStringLiteral(
        "INSERT INTO archives (device_id, content, digest, updated_at, updated_by) VALUES (?, ?, ?, ?, ?)"
        " ON CONFLICT(device_id) DO UPDATE SET content = excluded.content, digest = excluded.digest,"
        " updated_at = excluded.updated_at, updated_by = excluded.updated_by"));
    q.addBindValue(id);
    q.addBindValue(Blob(content));
    // The digest is computed here from the content itself, not supplied by the caller.
    q.addBindValue(QString::fromLatin1(DigestText(content)));
    q.addBindValue(StoredTime(at));
    q.addBindValue(Blob(updatedBy));
    if (!Database::run(q))
        return std::nullopt;
    // This read runs inside the transaction, so it sees shown fields written earlier in it by
    // saveArchive or restoreVersion. An unknown id returns before commit, which rolls back the
    // upsert.
    const std::optional<DeviceRecord> device = find(id);
    if (!device)
        return std::nullopt;
    const ShownFields shown{device->componentsShown, device->changesShown, device->viewPassword};
    // For an ordinary save, restoredFrom is 0.
    const std::optional<int> version = ArchiveHistory(m_db).record(id, content, shown, updatedBy, at, restoredFrom);
    if (!version || !transaction.commit())
        return std::nullopt;
    return version;
}

bool DeviceStore::writeShownFields(qint64 id, const ShownFields& shown)
{
    QSqlQuery q = m_db.prepare(
        QStringLiteral("UPDATE devices SET components_shown = ?, changes_shown = ?, view_password = ? WHERE id = ?"));
    q.addBindValue(Blob(shown.componentsShown));
    q.addBindValue(Blob(shown.changesShown));
    q.addBindValue(Blob(shown.viewPassword));
    q.addBindValue(id);
    // An unknown id affects no rows and so gives false.
    return Database::run(q) && q.numRowsAffected() == 1;
}

bool DeviceStore::saveArchive(qint64 id, QByteArrayView content, const std::optional<ShownFields>& shown,
                              QByteArrayView updatedBy)
{
    Transaction transaction(m_db);
    // The shown fields are written before the archive so that writeArchive's version records them.
    // Without shown fields, the device keeps its current ones.
    if (shown && !writeShownFields(id, *shown))
        return false;
    return writeArchive(id, content, updatedBy).has_value() && transaction.commit();
}

std::optional<int> DeviceStore::restoreVersion(qint64 id, int number, QByteArrayView restoredBy)
{
    ArchiveHistory history(m_db);
    // The version and its content are read before any transaction begins, so a missing or
    // unreadable version writes nothing.
    const std::optional<ArchiveVersion> version = history.version(id, number);
    const std::optional<QByteArray> content = history.content(id, number);
    if (!version || !content)
        return std::nullopt;
    Transaction transaction(m_db);
    // The restored version's shown fields go back on the device first, so the new version carries
    // them.
    if (!writeShownFields(id, version->shown))
        return std::nullopt;
    const std::optional<int> restored = writeArchive(id, *content, restoredBy, number);
    if (!restored || !transaction.commit())
        return std::nullopt;
    return restored;
}

int DeviceStore::count() const
{
    QSqlQuery q = m_db.prepare(QStringLiteral("SELECT COUNT(*) FROM devices"));
    // Gives 0 when the query fails.
    return Database::run(q) && q.next() ? q.value(0).toInt() : 0;
}

} // namespace korvane::server
