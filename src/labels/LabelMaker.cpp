#include "labels/LabelMaker.h"

#include "base/Prompter.h"
#include "labels/LabelRun.h"
#include "labels/SystemFolderShower.h"

#include <QDir>

namespace korvane {

LabelMaker::LabelMaker(ArchiveService& archives, const RunDirectory& run, const ConfigFile& config, Prompter& prompter,
                       QObject* parent)
    : QObject(parent),
      m_archives(archives),
      m_runDirectory(run),
      m_config(config),
      m_prompter(prompter),
      m_systemShower(std::make_unique<SystemFolderShower>()),
      m_shower(m_systemShower.get())
{}

LabelMaker::~LabelMaker()
{
    delete m_run.data();
}

void LabelMaker::makeLabels(const QList<DeviceEntry>& devices)
{
    stop();
    if (devices.isEmpty())
        return;
    auto* run = new LabelRun(devices, m_archives, m_runDirectory, m_config, this);
    m_run = run;
    connect(run, &LabelRun::labelSaved, this, &LabelMaker::labelSaved);
    connect(run, &LabelRun::finished, this, [this, run] { onRunFinished(run); });
    emit runningChanged(true);
    run->start();
}

void LabelMaker::stop()
{
    if (m_run)
        m_run->stop();
}

void LabelMaker::onRunFinished(LabelRun* run)
{
    if (m_run == run)
        m_run = nullptr;
    run->deleteLater();
    emit runningChanged(m_run != nullptr);
    if (!run->lastSaved().isEmpty())
        m_shower->showInFolder(run->lastSaved());
    if (!run->failedPath().isEmpty())
        m_prompter.show(QStringLiteral(u"二维码标签未能保存：\n%1\n%2")
                            .arg(QDir::toNativeSeparators(run->failedPath()), run->error()),
                        box::kStop);
}

} // namespace korvane
