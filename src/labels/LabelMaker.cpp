/*
 * Keeps at most one LabelRun in m_run. makeLabels stops the old run, picks a site, starts a new
 * run and forwards its labelSaved signals. onRunFinished clears the run, reports the running
 * state, shows the last saved label and reports a write failure. The site comes from config.ini,
 * or else from a prompt given once per maker, which may offer the server's advertised site and
 * save it.
 */
#include "labels/LabelMaker.h"

#include "base/ConfigFile.h"
#include "base/ConfigKeys.h"
#include "base/Prompter.h"
#include "base/Session.h"
#include "labels/LabelRun.h"
#include "labels/SystemFolderShower.h"
#include "wire/Extensions.h"

#include <QDir>

namespace korvane {

LabelMaker::LabelMaker(ArchiveService& archives, const RunDirectory& run, ConfigFile& config, const Session& session,
                       Prompter& prompter, QObject* parent)
    : QObject(parent),
      m_archives(archives),
      m_runDirectory(run),
      m_config(config),
      m_session(session),
      m_prompter(prompter),
      m_systemShower(std::make_unique<SystemFolderShower>()),
      m_shower(m_systemShower.get())
{}

LabelMaker::~LabelMaker()
{
    // m_run is a QPointer, so data() is null when the run is already gone; a run still alive is
    // deleted while the maker's members are intact.
    delete m_run.data();
}

void LabelMaker::makeLabels(const QList<DeviceEntry>& devices)
{
    // An empty list still stops the old run and starts nothing.
    stop();
    if (devices.isEmpty())
        return;
    const LabelSite site = chooseSite();
    auto* run = new LabelRun(devices, m_archives, m_runDirectory, site, this);
    m_run = run;
    connect(run, &LabelRun::labelSaved, this, &LabelMaker::labelSaved);
    // The run is captured so the handler knows which run finished, even after m_run points to a
    // newer one.
    connect(run, &LabelRun::finished, this, [this, run] { onRunFinished(run); });
    emit runningChanged(true);
    run->start();
}

void LabelMaker::stop()
{
    if (m_run)
        m_run->stop();
}

LabelSite LabelMaker::chooseSite()
{
    // A valid configured site always wins, and nothing is asked.
    if (const std::optional<LabelSite> configured = ConfiguredLabelSite(m_config))
        return *configured;
    const LabelSite fallback;
    // After the first prompt, later runs reuse a site that was accepted but not saved, else the
    // default, without asking again.
    if (m_siteTold)
        return m_chosenSite.value_or(fallback);
    // This is set before prompting, so the user is told only once per maker, even after answering
    // no.
    m_siteTold = true;

    const QMap<QByteArray, QByteArray>& offers = m_session.serverExtensions();
    const auto offer = offers.constFind(extensions::kLabelWeb);
    const std::optional<LabelSite> offered =
        offer == offers.cend() ? std::nullopt : OfferedLabelSite(*offer, m_session.server().host);
    if (!offered) {
        m_prompter.show(QStringLiteral(u"还没有设置二维码标签的网页地址（config.ini 的 [label] host），"
                                       u"标签中的二维码指向 http://%1 ，扫描后打不开设备的网页。")
                            .arg(QString::fromLatin1(fallback.text())),
                        box::kOk | box::kInformation);
        return fallback;
    }
    const int answer = m_prompter.show(QStringLiteral(u"还没有设置二维码标签的网页地址，标签中的二维码将指向 http://%1 ，"
                                                      u"扫描后打不开设备的网页。\n\n服务器的设备网页在 http://%2 。"
                                                      u"是否使用该地址，并保存到 config.ini？")
                                           .arg(QString::fromLatin1(fallback.text()), QString::fromLatin1(offered->text())),
                                       box::kYesNo | box::kQuestion);
    if (answer != box::kAnswerYes)
        return fallback;
    // After a successful write, later calls find the site through ConfiguredLabelSite; only a
    // failed write keeps it in m_chosenSite.
    if (!m_config.write(config::kLabelHost, offered->text())) {
        m_prompter.show(QStringLiteral(u"标签网页地址未能保存到配置文件：\n%1\n本次运行中的标签仍使用 http://%2 。")
                            .arg(QDir::toNativeSeparators(m_config.path()), QString::fromLatin1(offered->text())),
                        box::kWarning);
        m_chosenSite = *offered;
    }
    return *offered;
}

void LabelMaker::onRunFinished(LabelRun* run)
{
    // A finish from a run that has since been replaced leaves m_run alone.
    if (m_run == run)
        m_run = nullptr;
    // deleteLater, not delete: this runs inside the run's own finished signal, and its members are
    // still read below.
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
