#include "handlers/ArchiveHandler.h"

#include "handlers/HandlerLog.h"
#include "handlers/DeviceAccess.h"
#include "handlers/ServerContext.h"
#include "handlers/StoreWork.h"
#include "handlers/StrippedArchive.h"
#include "net/Payload.h"
#include "net/Router.h"
#include "net/Session.h"
#include "text/DigestText.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"

namespace korvane::server {

void ArchiveHandler::install(Router& router)
{
    router.add(code::kRead, Access::LoggedIn, [this](Session& s, QByteArrayView p) { digest(s, p); });
    router.add(code::kFileFetch, Access::LoggedIn, [this](Session& s, QByteArrayView) { beginDownload(s); });
    router.add(code::kFilePiece, Access::LoggedIn, [this](Session& s, QByteArrayView) { nextPiece(s); });
    router.add(code::kUploadBegin, Access::LoggedIn, [this](Session& s, QByteArrayView p) { beginUpload(s, p); });
    router.add(code::kUploadPiece, Access::LoggedIn, [this](Session& s, QByteArrayView p) { chunk(s, p); });
    router.add(code::kUploadDone, Access::LoggedIn, [this](Session& s, QByteArrayView p) { endUpload(s, p); });
}

// "读取": deviceId [&0&] deviceNumber [&0&] userName. The answer is the archive's digest.
void ArchiveHandler::digest(Session& session, QByteArrayView payload)
{
    const QList<QByteArray> fields = Fields(payload, kFieldSeparator);
    session.download() = DownloadState{};
    const auto device = BrowsableDevice(m_context, session, PlainId(fields.value(0)));
    if (!device)
        return;
    session.download().deviceId = device->id;
    session.send(code::kRead, m_context.devices.archiveDigest(device->id));
}

// "文取": a snapshot of the archive is sent piece by piece, so that a save by someone else
// during the transfer cannot mix two versions.
void ArchiveHandler::beginDownload(Session& session)
{
    DownloadState& download = session.download();
    if (download.deviceId == 0) {
        session.notice(NoticeIcon::Stop, u"请先选择设备");
        return;
    }
    if (!BrowsableDevice(m_context, session, download.deviceId))
        return;
    std::tie(download.content, download.digest) = snapshot(download.deviceId);
    download.offset = 0;
    download.ahead.clear();
    download.sending = true;
    session.send(code::kFileBegin, QByteArray::number(download.content->size()));
}

std::pair<std::shared_ptr<const QByteArray>, QByteArray> ArchiveHandler::snapshot(qint64 deviceId)
{
    const QByteArray current = m_context.devices.archiveDigest(deviceId);
    const auto cached = m_snapshots.constFind(deviceId);
    if (cached != m_snapshots.cend() && cached->digest == current) {
        if (std::shared_ptr<const QByteArray> content = cached->content.lock())
            return {content, current};
    }
    // Entries whose downloads have all ended are forgotten, so the table stays small.
    m_snapshots.removeIf([](const auto& entry) { return entry.value().content.expired(); });
    const std::optional<ArchiveRecord> archive = m_context.devices.archive(deviceId);
    auto content = std::make_shared<const QByteArray>(archive ? archive->content : QByteArray());
    const QByteArray digest = archive ? archive->digest : DigestText({});
    m_snapshots.insert(deviceId, Snapshot{digest, content});
    return {content, digest};
}

void ArchiveHandler::nextPiece(Session& session)
{
    DownloadState& download = session.download();
    if (!download.sending)
        return;
    if (download.offset >= download.content->size()) {
        const QByteArray digest = download.digest;
        download.sending = false;
        download.content.reset();
        session.send(code::kFileDone, digest);
        return;
    }
    if (!download.ahead.empty() && download.ahead.front().offset == download.offset) {
        // Packed while the client took the pieces before; waits at most for the rest of that work.
        PackedAhead ahead = std::move(download.ahead.front());
        download.ahead.pop_front();
        download.offset += ahead.length;
        session.sendPacked(code::kFilePiece, ahead.block.get(), ahead.length);
    } else {
        download.ahead.clear();
        // Packed here, unless a session downloading the same snapshot has had it packed.
        const qsizetype length = pieceLength(download, download.offset);
        const QByteArray block = m_packAhead.pack(code::kFilePiece, download.content, download.offset, length);
        download.offset += length;
        session.sendPacked(code::kFilePiece, block, length);
    }
    packAhead(session);
}

qsizetype ArchiveHandler::pieceLength(const DownloadState& download, qsizetype offset) const
{
    return qMin<qsizetype>(m_context.options.pieceSize, download.content->size() - offset);
}

// Keeps the next kPiecesAhead pieces of a download being packed on spare threads, so that the
// piece a request asks for is usually packed already. Only for a client that takes what it is
// sent: one that does not read gets nothing packed ahead.
void ArchiveHandler::packAhead(Session& session)
{
    DownloadState& download = session.download();
    if (session.closing() || session.unsentBytes() >= Session::kHoldUnsentBytes)
        return;
    while (download.ahead.size() < kPiecesAhead) {
        const qsizetype offset =
            download.ahead.empty() ? download.offset : download.ahead.back().offset + download.ahead.back().length;
        if (offset >= download.content->size())
            return;
        PackedAhead packed =
            m_packAhead.start(code::kFilePiece, download.content, offset, pieceLength(download, offset));
        if (!packed.block.valid())
            return; // no thread free: the piece is packed when it is asked for
        download.ahead.push_back(std::move(packed));
    }
}

// "上备": level [&0&] deviceId [&0&] deviceNumber [&0&] userName. The level the client
// claims is ignored: the session's own decides.
void ArchiveHandler::beginUpload(Session& session, QByteArrayView payload)
{
    const QList<QByteArray> fields = Fields(payload, kFieldSeparator);
    UploadState& upload = session.archiveUpload();
    upload.reset();
    const auto device = BrowsableDevice(m_context, session, PlainId(fields.value(1)));
    if (!device)
        return;
    if (!MayChangeArchive(session, *device))
        return;
    upload.received = std::make_unique<UploadBuffer>();
    if (!upload.received->open(m_context.uploadFolder)) {
        upload.reset();
        session.notice(NoticeIcon::Stop, u"服务器保存档案失败,请稍后再试");
        return;
    }
    upload.active = true;
    upload.deviceId = device->id;
    session.send(code::kUploadPiece);
}

void ArchiveHandler::chunk(Session& session, QByteArrayView payload)
{
    UploadState& upload = session.archiveUpload();
    if (!upload.active)
        return;
    if (upload.received->size() + payload.size() > kMaxArchiveBytes) {
        upload.reset();
        session.notice(NoticeIcon::Stop, u"档案文件超过16MB,未保存");
        return;
    }
    if (!upload.received->append(payload)) {
        upload.reset();
        session.notice(NoticeIcon::Stop, u"服务器保存档案失败,请稍后再试");
        return;
    }
    session.send(code::kUploadPiece);
}

// "上完": digest [&0&] deviceNumber. The archive is stored only when the digest of what
// arrived matches.
void ArchiveHandler::endUpload(Session& session, QByteArrayView payload)
{
    UploadState& upload = session.archiveUpload();
    if (!upload.active)
        return;
    const QByteArray digest = upload.received->digestText();
    // Read back and stored by the database thread: the content is in memory only while it is
    // written.
    std::shared_ptr<UploadBuffer> received(std::move(upload.received));
    const qint64 deviceId = upload.deviceId;
    upload.reset();
    const QList<QByteArray> fields = Fields(payload, kFieldSeparator);
    if (fields.value(0) != digest) {
        qCWarning(lcHandlers) << session.peer() << "archive upload of device" << deviceId << "failed its digest";
        session.notice(NoticeIcon::Stop, u"档案上传校验失败,未保存,请重新保存");
        return;
    }
    const auto device = BrowsableDevice(m_context, session, deviceId);
    if (!device)
        return;
    if (fields.size() > 1 && fields[1] != device->number) {
        session.notice(NoticeIcon::Stop, u"设备编号不符,档案未保存");
        return;
    }
    if (!MayChangeArchive(session, *device))
        return;
    m_context.storeWork.run<bool>(
        session,
        [deviceId, received, user = session.user()->name,
         clockFile = m_context.options.clockFile](const Database& db) mutable {
            const std::optional<QByteArray> content = received->readAll();
            received.reset(); // the file is removed now, not when the work is destroyed
            if (!content)
                return false;
            const StrippedArchive archive = StripShownColumns(*content);
            return DeviceStore(db, ServerClock(clockFile)).saveArchive(deviceId, archive.content, archive.shown, user);
        },
        [deviceId, size = received->size()](Session& s, bool saved) {
            if (!saved) {
                s.notice(NoticeIcon::Stop, u"服务器保存档案失败,请稍后再试");
                return;
            }
            qCInfo(lcHandlers) << s.peer() << "saved the archive of device" << deviceId << "from" << size << "bytes";
            s.notice(NoticeIcon::Information, u"档案保存成功");
            s.send(code::kArchiveTaken);
        });
}

} // namespace korvane::server
