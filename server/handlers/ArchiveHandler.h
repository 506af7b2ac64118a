#pragma once

#include "net/PackAhead.h"
#include "store/DeviceStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <memory>
#include <optional>

namespace korvane::server {

struct DownloadState;
class Router;
class Session;
struct ServerContext;

// Device archives: the digest ("读取"), the pulled download ("文取", "文传", "文完") and the
// pulled upload of a saved archive ("上备", "上传", "上完", then "设取").
class ArchiveHandler
{
public:
    static constexpr qsizetype kMaxArchiveBytes = 16 * 1024 * 1024;
    // Pieces of a download packed ahead of the client's requests, at most.
    static constexpr std::size_t kPiecesAhead = 2;

    explicit ArchiveHandler(ServerContext& context) : m_context(context) {}
    void install(Router& router);

private:
    void digest(Session& session, QByteArrayView payload);
    void beginDownload(Session& session);
    void nextPiece(Session& session);
    void packAhead(Session& session);
    // The length of the download's piece that begins at `offset`.
    qsizetype pieceLength(const DownloadState& download, qsizetype offset) const;
    void beginUpload(Session& session, QByteArrayView payload);
    void chunk(Session& session, QByteArrayView payload);
    void endUpload(Session& session, QByteArrayView payload);

    // The current archive of a device with its digest, shared with every download of the
    // same version in progress: many sessions fetching one large archive hold it once.
    std::pair<std::shared_ptr<const QByteArray>, QByteArray> snapshot(qint64 deviceId);

    struct Snapshot
    {
        QByteArray digest;
        std::weak_ptr<const QByteArray> content;
    };
    ServerContext& m_context;
    QHash<qint64, Snapshot> m_snapshots; // by device; an entry lives while a download holds it
    PackAhead m_packAhead;
};

} // namespace korvane::server
