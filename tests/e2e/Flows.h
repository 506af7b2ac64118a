#pragma once

#include "TestClient.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace korvane::e2e {

// The client's side of the pull-driven transfers, for tests.

// A device archive download: "读取" for the digest, then "文取" and empty "文传" requests
// until "文完".
struct Download
{
    QByteArray announcedDigest; // the "读取" answer
    QByteArray announcedSize;   // the "文备" payload
    QByteArray content;         // the pieces joined
    QByteArray finalDigest;     // the "文完" payload
    int pieces = 0;
    bool complete = false; // every answer came
};
Download DownloadArchive(TestClient& client, qint64 deviceId, QByteArrayView number, QByteArrayView user);

// What the server on `port` serves for a device now, asked by admin01 on a connection of its own.
QByteArray ServedArchive(quint16 port, qint64 deviceId, QByteArrayView number);

// What the client uploads after a save: the archive with the three index columns appended to
// the record's names and values.
QByteArray WithShownColumns(const QByteArray& archive, const QByteArray& components, const QByteArray& changes,
                            const QByteArray& password);

// The fields of the device `id` in the "设名" answer for `node`; empty when it is not listed.
QList<QByteArray> IndexEntry(TestClient& client, QByteArrayView node, QByteArrayView id);

// An upload pulled by the server ("上备" then "上传" pulls answered with chunks, then
// "上完"), or of a shared file ("一备", "一传", "一完"). Returns false when a pull did not
// come. `digest` replaces the real digest in the end message when it is not empty.
bool UploadArchive(TestClient& client, QByteArrayView claimedLevel, qint64 deviceId, QByteArrayView number,
                   QByteArrayView user, QByteArrayView content, qsizetype chunk = 1000, QByteArrayView digest = {});
bool UploadShare(TestClient& client, QByteArrayView user, QByteArrayView fileName, QByteArrayView content,
                 qsizetype chunk = 1000);

// The client update: "更新", then "传送" requests until "更完". Its bytes, or nothing when an
// answer did not come, the server said "更错", or the digest at the end does not match.
// PullUpdate continues an update whose "更新" was answered already.
std::optional<QByteArray> DownloadUpdate(TestClient& client);
std::optional<QByteArray> PullUpdate(TestClient& client);

} // namespace korvane::e2e
