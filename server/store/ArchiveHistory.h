#pragma once

#include "store/DeviceStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlQuery>

#include <optional>

namespace korvane::server {

class Database;

// One stored version of a device's archive, without its content.
struct ArchiveVersion
{
    int number = 0;    // 1, 2, ... per device; never reused
    QDateTime savedAt; // UTC
    QByteArray savedBy;
    qsizetype size = 0;   // bytes of the archive
    qsizetype stored = 0; // bytes it takes in the database
    QByteArray digest;
    ShownFields shown;    // the device's three index fields once this version was stored
    int restoredFrom = 0; // the version a restore brought back, or 0
};

// Who saved a device's current archive, and when.
struct LastSave
{
    QByteArray savedBy;
    QDateTime savedAt; // UTC
};

// The versions of every device's archive (table archive_versions). A version is stored as the
// change from a recent version of the same device (VersionCodec) when that is small, else
// packed with the wire codec; a version that cannot be read back, or whose bytes do not give
// its digest, is reported as missing rather than served damaged.
class ArchiveHistory
{
public:
    explicit ArchiveHistory(const Database& db) : m_db(db) {}

    // Stores `content` with `shown` as the device's next version, unless the newest version has
    // the same digest and fields (an unchanged save). Returns the number of the version that
    // now holds this state, or nothing when writing failed.
    std::optional<int> record(qint64 deviceId, QByteArrayView content, const ShownFields& shown, QByteArrayView savedBy,
                              const QDateTime& savedAt, int restoredFrom = 0);

    // The device's versions, oldest first.
    QList<ArchiveVersion> versions(qint64 deviceId) const;
    std::optional<ArchiveVersion> version(qint64 deviceId, int number) const;
    // The archive bytes of a version; nothing when there is no such version or it is damaged.
    // `asBase`: the version is read as the base of another, which is never a delta itself.
    std::optional<QByteArray> content(qint64 deviceId, int number, bool asBase = false) const;

    // The user and time of the save that stored the device's current archive.
    std::optional<LastSave> lastSave(qint64 deviceId) const;

    // Removes the given versions of a device, in one transaction. Versions kept that were stored
    // against a removed one are stored again first; when one of them cannot be read, nothing is
    // removed.
    bool remove(qint64 deviceId, const QList<int>& numbers);

    // Devices that have a version saved before `time` (UTC), in the order of their ids.
    QList<qint64> devicesWithVersionsBefore(const QDateTime& time) const;

private:
    // The content of a version from a row whose columns from `first` on are content, packing,
    // base, size and digest.
    std::optional<QByteArray> decode(const QSqlQuery& q, int first, qint64 deviceId, int number, bool asBase) const;

    const Database& m_db;
};

// Times are kept as ISO text in UTC with seconds, so that they sort as text.
QString StoredTime(const QDateTime& time);
QDateTime ReadStoredTime(const QString& text);

} // namespace korvane::server
