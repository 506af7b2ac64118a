#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

namespace korvane::server {

class Database;

// A device: its node and the seven fields of its index line. Texts are GBK bytes.
struct DeviceRecord
{
    qint64 id = 0;
    int node = 0;
    QByteArray name;
    QByteArray number;
    QByteArray componentsShown;
    QByteArray changesShown;
    QByteArray viewPassword;
    QByteArray qrPage;
};

// A device's archive file and its digest (32 lower-case hex digits).
struct ArchiveRecord
{
    QByteArray content;
    QByteArray digest;
};

// The three index fields that an archive upload carries.
struct ShownFields
{
    QByteArray componentsShown;
    QByteArray changesShown;
    QByteArray viewPassword;
};

// Devices and their archive files. Every archive stored is also kept as a version
// (ArchiveHistory), in the same transaction; `clock` gives the time a version is saved at.
class DeviceStore
{
public:
    using Clock = std::function<QDateTime()>;

    explicit DeviceStore(const Database& db, Clock clock = {});

    std::optional<DeviceRecord> find(qint64 id) const;
    std::optional<DeviceRecord> findByNumber(QByteArrayView number) const;

    // Devices whose label page is `qrPage`, in the order of their ids.
    QList<DeviceRecord> findByQrPage(QByteArrayView qrPage) const;

    // Devices whose number or name is `text`.
    QList<DeviceRecord> findByText(QByteArrayView text) const;

    // The devices of a node and, for a department, those of its units, in the order of the
    // units and then of the devices' ids.
    QList<DeviceRecord> devicesUnder(int node) const;

    // Adds a device with its archive; the id is chosen by the store when `device.id` is 0.
    // Fails when the number is taken or the node does not exist.
    std::optional<qint64> add(const DeviceRecord& device, QByteArrayView archive);

    // Replaces a device's index fields (not its id) by number; fails for an unknown number.
    bool update(const DeviceRecord& device);

    std::optional<ArchiveRecord> archive(qint64 id) const;
    QByteArray archiveDigest(qint64 id) const;

    // Stores an uploaded archive and the three index fields it carried, in one transaction.
    bool saveArchive(qint64 id, QByteArrayView content, const std::optional<ShownFields>& shown,
                     QByteArrayView updatedBy);

    // Makes a stored version the current archive again, with its three index fields, as a new
    // version that names the one it restores. Returns the new version's number; nothing when
    // the version does not exist, is damaged, or writing failed.
    std::optional<int> restoreVersion(qint64 id, int number, QByteArrayView restoredBy);

    int count() const;

private:
    // Returns the number of the version that holds the archive now.
    std::optional<int> writeArchive(qint64 id, QByteArrayView content, QByteArrayView updatedBy, int restoredFrom = 0);
    bool writeShownFields(qint64 id, const ShownFields& shown);

    const Database& m_db;
    Clock m_clock;
};

} // namespace korvane::server
