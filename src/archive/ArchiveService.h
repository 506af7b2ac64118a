#pragma once

#include "archive/ArchiveFetch.h"
#include "archive/ArchiveUpload.h"
#include "archive/FetchedArchive.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

namespace korvane {

class Dispatcher;
class Prompter;
class RunDirectory;
class Sender;
class Session;

// The device archive feature: fetching an archive through the cache, and saving an edited one
// back to the server. Every fetch and every upload is an object of its own, made for its
// request and bound to its device; this service only routes the server's replies to them.
//
// One fetch at a time is answered by the server (replies carry no request identifier), so a new
// fetch takes the place of the one before it. Uploads go one after another: a save made while
// another device's upload is still running waits for it, so neither is lost.
class ArchiveService : public QObject
{
    Q_OBJECT

public:
    ArchiveService(Session& session, Sender& sender, const RunDirectory& run, Prompter& prompter,
                   QObject* parent = nullptr);
    ~ArchiveService() override;

    const Session& session() const { return m_session; }

    // Routes "读取", "文备", "文传", "文完", "上传" and "设取".
    void installRoutes(Dispatcher& dispatcher);

    // Opens `device` for the editor: archiveOpened once its cache file is current. Offline, the
    // cache file as it stands, read-only; a box says so when there is none.
    void browse(const DeviceEntry& device);
    // Fetches `device` for another purpose (its label): the caller connects to the fetch's
    // signals. The service owns the fetch and deletes it once it has finished.
    ArchiveFetch* fetch(const DeviceEntry& device);
    // The fetch in progress, if any.
    const ArchiveFetch* currentFetch() const { return m_fetch; }

    enum class SaveResult {
        NotWritten,   // the cache file could not be written: nothing changed, nothing sent
        NotAnnounced, // written and kept locally, marked unsent, but not announced (no connection)
        Announced,    // written, and the upload announced with "上备"
        Queued,       // written; its upload waits for the one running before it
    };
    // Saves `text` as the archive of `archive.device` (the editor's own document, with the shown
    // fields it committed): replaces its cache file, writes those fields into the device index,
    // and uploads the file. Never touches any other device.
    SaveResult save(const FetchedArchive& archive, const QByteArray& text, QString* error = nullptr);
    // Writes the three fields the editor edits into the device index entry of `device`.
    void updateIndexEntry(const DeviceEntry& device);
    // The uploads not finished yet, the running one first.
    QList<DeviceEntry> pendingUploads() const;

    // The connection was lost: every request in flight ends; uploads that had not been
    // confirmed are reported with uploadFailed.
    void onConnectionLost();
    // A notice refused a request: the oldest one still waiting for an answer ends.
    void onRefusal();

signals:
    void archiveOpened(const korvane::FetchedArchive& archive);
    // The server confirmed a save of `device` ("设取").
    void archiveTaken(const korvane::DeviceEntry& device);
    // A save of `device` did not reach the server; its edits stay in the cache file, marked unsent.
    void uploadFailed(const korvane::DeviceEntry& device);

private:
    ArchiveFetch* startFetch(const DeviceEntry& device);
    void endFetch(ArchiveFetch* fetch);
    void startNextUpload();
    void onUploadFinished(ArchiveUpload* upload, ArchiveUpload::Outcome outcome);
    ArchiveUpload* runningUpload() const;

    Session& m_session;
    Sender& m_sender;
    const RunDirectory& m_run;
    Prompter& m_prompter;
    quint64 m_sequence = 0;
    QPointer<ArchiveFetch> m_fetch;
    // Whether the fetch replaced last ended before its digest came: that reply may still arrive.
    bool m_staleDigestPossible = false;
    QList<ArchiveUpload*> m_uploads; // the running one first
};

} // namespace korvane
