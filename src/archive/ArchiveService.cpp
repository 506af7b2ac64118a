#include "archive/ArchiveService.h"

#include "archive/ArchiveLog.h"
#include "archive/ArchiveSave.h"
#include "archive/CachePath.h"
#include "base/Prompter.h"
#include "base/Session.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "text/DigestText.h"
#include "wire/MessageCodes.h"

#include <QFile>

namespace korvane {

ArchiveService::ArchiveService(Session& session, Sender& sender, const RunDirectory& run, Prompter& prompter,
                               QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender), m_run(run), m_prompter(prompter)
{}

ArchiveService::~ArchiveService()
{
    for (ArchiveUpload* upload : std::exchange(m_uploads, {}))
        delete upload;
    delete m_fetch.data();
}

void ArchiveService::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kRead, [this](const Message& m) {
        if (m_fetch)
            m_fetch->onDigest(m.payload);
    });
    dispatcher.on(code::kFileBegin, [this](const Message& m) {
        if (m_fetch)
            m_fetch->onFileBegin(m.payload);
    });
    dispatcher.on(code::kFilePiece, [this](const Message& m) {
        if (m_fetch)
            m_fetch->onPiece(m.payload);
    });
    dispatcher.on(code::kFileDone, [this](const Message& m) {
        if (m_fetch)
            m_fetch->onFileDone(m.payload);
    });
    dispatcher.on(code::kUploadPiece, [this](const Message&) {
        if (ArchiveUpload* upload = runningUpload())
            upload->onPull(m_sender);
    });
    dispatcher.on(code::kArchiveTaken, [this](const Message&) {
        if (ArchiveUpload* upload = runningUpload())
            upload->onTaken();
    });
}

ArchiveFetch* ArchiveService::startFetch(const DeviceEntry& device)
{
    if (m_fetch)
        m_fetch->fail(ArchiveFetch::Failure::Superseded);
    // When the fetch before this one ended before its digest came, that reply may still arrive
    // and must not be taken for this one's.
    const bool verify = std::exchange(m_staleDigestPossible, false);
    auto* fetch =
        new ArchiveFetch(device, CachePath(m_run, device.deviceId()), m_sender, m_prompter, m_sequence, verify, this);
    m_fetch = fetch;
    connect(fetch, &ArchiveFetch::ready, this, [this, fetch] { endFetch(fetch); });
    connect(fetch, &ArchiveFetch::failed, this, [this, fetch](ArchiveFetch::Failure failure) {
        m_staleDigestPossible = failure != ArchiveFetch::Failure::ConnectionLost && !fetch->digestAnswered();
        endFetch(fetch);
    });
    return fetch;
}

void ArchiveService::endFetch(ArchiveFetch* fetch)
{
    if (m_fetch == fetch)
        m_fetch = nullptr;
    // Its signal may still be on the stack.
    fetch->deleteLater();
}

void ArchiveService::browse(const DeviceEntry& device)
{
    if (m_session.offline()) {
        const QString path = CachePath(m_run, device.deviceId());
        QFile cached(path);
        if (!cached.open(QIODevice::ReadOnly)) {
            m_prompter.show(QStringLiteral(u"离线时只能查看本机缓存过的档案,该设备的档案没有缓存"), box::kInformation);
            return;
        }
        emit archiveOpened(FetchedArchive{device, path, DigestText(cached.readAll()), true});
        return;
    }
    ArchiveFetch* fetch = startFetch(device);
    connect(fetch, &ArchiveFetch::ready, this, &ArchiveService::archiveOpened);
    fetch->start(m_session.user().userName);
}

ArchiveFetch* ArchiveService::fetch(const DeviceEntry& device)
{
    // Its replies come from the event loop, after the caller has connected to it.
    ArchiveFetch* fetch = startFetch(device);
    fetch->start(m_session.user().userName);
    return fetch;
}

ArchiveService::SaveResult ArchiveService::save(const FetchedArchive& archive, const QByteArray& text, QString* error)
{
    // An archive shown offline was never checked with the server: nothing of it is written.
    if (archive.readOnly || m_session.offline()) {
        if (error)
            *error = QStringLiteral(u"离线时不能保存");
        return SaveResult::NotWritten;
    }
    const std::optional<QByteArray> mark = WriteSavedArchive(archive.cachePath, text, error);
    if (!mark)
        return SaveResult::NotWritten;
    updateIndexEntry(archive.device);

    auto* upload = new ArchiveUpload(archive.device, archive.cachePath, *mark, m_sequence, this);
    connect(upload, &ArchiveUpload::finished, this,
            [this, upload](ArchiveUpload::Outcome outcome) { onUploadFinished(upload, outcome); });
    // A newer save of a device takes the place of its upload that has not sent its end yet: one
    // that waits is dropped, and one that runs starts again from the new file (the server takes
    // "上备" as a new upload).
    qsizetype place = m_uploads.size();
    for (qsizetype i = m_uploads.size() - 1; i >= 0; --i) {
        ArchiveUpload* older = m_uploads[i];
        if (older->cachePath() != archive.cachePath || older->state() == ArchiveUpload::State::EndSent)
            continue;
        if (i == 0 && older->state() != ArchiveUpload::State::Waiting)
            place = 0;
        m_uploads.removeAt(i);
        older->finish(ArchiveUpload::Outcome::Superseded);
    }
    m_uploads.insert(qMin(place, m_uploads.size()), upload);
    if (m_uploads.first() != upload) {
        startNextUpload(); // in case the one that ran was dropped
        return SaveResult::Queued;
    }
    const CurrentUser& user = m_session.user();
    if (!upload->announce(m_sender, user.permissionLevel, user.userName)) {
        qCInfo(lcArchive) << "archive saved locally, upload not announced: not connected";
        m_uploads.removeOne(upload);
        upload->deleteLater();
        startNextUpload();
        return SaveResult::NotAnnounced;
    }
    return SaveResult::Announced;
}

void ArchiveService::updateIndexEntry(const DeviceEntry& device)
{
    m_session.setDeviceShownFields(device.deviceId(), device.field(DeviceField::ComponentsShown),
                                   device.field(DeviceField::ChangesShown), device.field(DeviceField::ViewPassword));
}

QList<DeviceEntry> ArchiveService::pendingUploads() const
{
    QList<DeviceEntry> devices;
    for (const ArchiveUpload* upload : m_uploads)
        devices.append(upload->device());
    return devices;
}

ArchiveUpload* ArchiveService::runningUpload() const
{
    if (m_uploads.isEmpty() || m_uploads.first()->state() == ArchiveUpload::State::Waiting)
        return nullptr;
    return m_uploads.first();
}

void ArchiveService::startNextUpload()
{
    while (!m_uploads.isEmpty() && m_uploads.first()->state() == ArchiveUpload::State::Waiting) {
        ArchiveUpload* next = m_uploads.first();
        const CurrentUser& user = m_session.user();
        if (next->announce(m_sender, user.permissionLevel, user.userName))
            return;
        next->finish(ArchiveUpload::Outcome::NotStored);
    }
}

void ArchiveService::onUploadFinished(ArchiveUpload* upload, ArchiveUpload::Outcome outcome)
{
    const bool wasRunning = !m_uploads.isEmpty() && m_uploads.first() == upload;
    m_uploads.removeOne(upload);
    // Its signal is still on the stack.
    upload->deleteLater();
    if (outcome == ArchiveUpload::Outcome::Stored)
        emit archiveTaken(upload->device());
    else if (outcome == ArchiveUpload::Outcome::NotStored)
        emit uploadFailed(upload->device());
    if (wasRunning)
        startNextUpload();
}

void ArchiveService::onConnectionLost()
{
    if (m_fetch) {
        // The reply of a request that was sent may never come; a new connection has none.
        m_fetch->fail(ArchiveFetch::Failure::ConnectionLost);
    }
    m_staleDigestPossible = false;
    // Each is reported (uploadFailed); taken out of the queue first, so that none starts the
    // next on the lost connection.
    for (ArchiveUpload* upload : std::exchange(m_uploads, {}))
        upload->finish(ArchiveUpload::Outcome::NotStored);
}

void ArchiveService::onRefusal()
{
    ArchiveFetch* fetch = m_fetch && m_fetch->awaitsAnswer() ? m_fetch.data() : nullptr;
    ArchiveUpload* upload = runningUpload();
    if (upload && !upload->awaitsAnswer())
        upload = nullptr;
    if (fetch && (!upload || fetch->waitingSince() < upload->waitingSince()))
        fetch->fail(ArchiveFetch::Failure::Refused);
    else if (upload)
        upload->finish(ArchiveUpload::Outcome::NotStored);
}

} // namespace korvane
