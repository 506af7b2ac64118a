#pragma once

#include "base/DeviceIndex.h"
#include "labels/PageAddress.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace korvane {

class ArchiveFetch;
class ArchiveService;
class RunDirectory;

// One run of QR labels over the devices it was given, made for that request and gone after it:
// each device's archive is fetched through the cache, its label drawn from the cached file's
// archive record and saved as a JPEG file in the label folder, then the next device is fetched.
// Nothing of it outlives the run: a run that stops half way leaves nothing behind for a later
// browse to find. Every label of a run points to the same page site, chosen when it began.
class LabelRun : public QObject
{
    Q_OBJECT

public:
    enum class End {
        Done,         // every device got its label
        NoLabel,      // a device's record is too short for a label; the devices after it are left
        NotWritten,   // a label file could not be written
        FetchStopped, // a fetch was refused, cut off or never matched
    };

    LabelRun(QList<DeviceEntry> devices, ArchiveService& archives, const RunDirectory& run, LabelSite site,
             QObject* parent = nullptr);

    void start();
    // Stops it (ends with FetchStopped when a fetch was running).
    void stop();

    qsizetype total() const { return m_devices.size(); }
    qsizetype done() const { return m_next; }
    // The last label saved by this run, empty when none.
    const QString& lastSaved() const { return m_lastSaved; }
    // Why a label could not be written, with NotWritten.
    const QString& error() const { return m_error; }
    const QString& failedPath() const { return m_failedPath; }

signals:
    void labelSaved(const QString& path);
    void finished(korvane::LabelRun::End end);

private:
    void fetchNext();
    void makeLabel(const DeviceEntry& device, const QString& cachePath);
    void end(End how);

    QList<DeviceEntry> m_devices;
    ArchiveService& m_archives;
    const RunDirectory& m_run;
    const LabelSite m_site;
    qsizetype m_next = 0; // devices labelled so far
    QPointer<ArchiveFetch> m_fetch;
    QString m_lastSaved;
    QString m_error;
    QString m_failedPath;
    bool m_ended = false;
};

} // namespace korvane
