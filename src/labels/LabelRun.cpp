/*
 * Works through the devices one at a time. fetchNext asks the archive service for the next device,
 * and the fetch's ready signal leads to makeLabel. makeLabel reads the cached file, draws and
 * writes the label, then fetches the next device. Every way of stopping goes through end. m_fetch
 * holds the fetch in flight, and m_ended makes finished fire only once.
 */
#include "labels/LabelRun.h"

#include "archive/ArchiveFetch.h"
#include "archive/ArchiveService.h"
#include "base/RunDirectory.h"
#include "labels/LabelFile.h"
#include "labels/LabelText.h"
#include "labels/LabelsLog.h"
#include "labels/RenderLabel.h"

#include <QFile>

namespace korvane {

LabelRun::LabelRun(QList<DeviceEntry> devices, ArchiveService& archives, const RunDirectory& run, LabelSite site,
                   QObject* parent)
    : QObject(parent), m_devices(std::move(devices)), m_archives(archives), m_run(run), m_site(std::move(site))
{}

void LabelRun::start()
{
    fetchNext();
}

void LabelRun::stop()
{
    // With a fetch in flight, failing it as Superseded reaches end(FetchStopped) through its
    // failed signal; without one, the run ends at once.
    if (m_fetch)
        m_fetch->fail(ArchiveFetch::Failure::Superseded);
    else
        end(End::FetchStopped);
}

void LabelRun::fetchNext()
{
    if (m_next >= m_devices.size()) {
        end(End::Done);
        return;
    }
    // The device is copied by value so that the lambda below keeps its own copy.
    const DeviceEntry device = m_devices[m_next];
    ArchiveFetch* fetch = m_archives.fetch(device);
    m_fetch = fetch;
    connect(fetch, &ArchiveFetch::ready, this,
            [this, device](const FetchedArchive& archive) { makeLabel(device, archive.cachePath); });
    connect(fetch, &ArchiveFetch::failed, this, [this] { end(End::FetchStopped); });
}

void LabelRun::makeLabel(const DeviceEntry& device, const QString& cachePath)
{
    // The fetch has delivered, so a later stop ends the run directly.
    m_fetch = nullptr;
    QByteArray archive;
    QFile file(cachePath);
    // An unreadable cache file leaves archive empty, which yields no label text.
    if (file.open(QIODevice::ReadOnly))
        archive = file.readAll();
    const std::optional<QByteArray> text = LabelTextOfArchive(archive);
    if (!text) {
        qCInfo(lcLabels) << "no label: the archive record has fewer than 14 fields";
        end(End::NoLabel);
        return;
    }
    const QImage label = RenderLabel(*text, PageAddress(m_site, device.field(DeviceField::QrPage)));
    const QString path = LabelPath(m_run, device.deviceNumber());
    if (!WriteLabelFile(path, label, &m_error)) {
        m_failedPath = path;
        end(End::NotWritten);
        return;
    }
    m_lastSaved = path;
    // m_next advances only after a successful write, so done() counts saved labels.
    ++m_next;
    emit labelSaved(path);
    fetchNext();
}

void LabelRun::end(End how)
{
    // Stop and failure paths can both arrive; only the first one emits finished.
    if (m_ended)
        return;
    m_ended = true;
    m_fetch = nullptr;
    emit finished(how);
}

} // namespace korvane
