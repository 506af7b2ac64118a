#include "labels/LabelMaker.h"

#include "archive/DeviceFetch.h"
#include "base/ConfigFile.h"
#include "base/Prompter.h"
#include "base/Records.h"
#include "base/RunDirectory.h"
#include "labels/LabelFile.h"
#include "labels/LabelText.h"
#include "labels/LabelsLog.h"
#include "labels/PageAddress.h"
#include "labels/RenderLabel.h"
#include "labels/SystemFolderShower.h"

#include <QDir>

namespace korvane {

LabelMaker::LabelMaker(Records& records, DeviceFetch& fetch, const RunDirectory& run, const ConfigFile& config,
                       Prompter& prompter, QObject* parent)
    : QObject(parent),
      m_records(records),
      m_fetch(fetch),
      m_run(run),
      m_config(config),
      m_prompter(prompter),
      m_systemShower(std::make_unique<SystemFolderShower>()),
      m_shower(m_systemShower.get())
{}

LabelMaker::~LabelMaker() = default;

void LabelMaker::start()
{
    m_lastSaved.clear();
    m_fetch.fetchDevice(0, true);
}

void LabelMaker::makeDeviceLabel(const CellGrid& record)
{
    const DeviceEntry& device = m_records.transfer.device;
    const std::optional<QByteArray> text = LabelText(record);
    if (!text) {
        // No label for this device; the devices after it stay queued.
        qCInfo(lcLabels) << "no label: the archive record has fewer than 14 fields";
        endRun();
        return;
    }
    const QImage label = RenderLabel(*text, PageAddress(LabelHost(m_config), device.field(DeviceField::QrPage)));
    const QString path = LabelPath(m_run, device.deviceNumber());
    QString error;
    if (!WriteLabelFile(path, label, &error)) {
        m_records.labelQueue.clear();
        endRun();
        m_prompter.show(QStringLiteral(u"二维码标签未能保存：\n%1\n%2").arg(QDir::toNativeSeparators(path), error),
                        box::kStop);
        return;
    }
    m_lastSaved = path;
    emit labelSaved(path);
    if (!m_records.labelQueue.isEmpty() && m_fetch.fetchDevice(0, true))
        return;
    endRun();
}

void LabelMaker::endRun()
{
    if (m_lastSaved.isEmpty())
        return;
    const QString shown = std::exchange(m_lastSaved, QString());
    m_shower->showInFolder(shown);
}

} // namespace korvane
