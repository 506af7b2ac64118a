#pragma once

#include "base/DeviceIndex.h"
#include "labels/FolderShower.h"
#include "labels/LabelRun.h"
#include "labels/PageAddress.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace korvane {

class ArchiveService;
class ConfigFile;
class Prompter;
class RunDirectory;
class Session;

// The QR label feature: makeLabels starts a run over the devices it is given (see LabelRun).
// The device list is disabled while a run goes on (runningChanged). The file manager shows the
// last label once, when the run ends, rather than once per label. A label that cannot be written
// is told once and ends the run.
//
// The labels point to the page site of config.ini ([label] host). Without one, the first run of
// the program's life says so once: when the server offers the site of its own pages it asks
// whether to use it and keep it in config.ini, otherwise it tells that the labels point to the
// default site, where no page answers.
class LabelMaker : public QObject
{
    Q_OBJECT

public:
    LabelMaker(ArchiveService& archives, const RunDirectory& run, ConfigFile& config, const Session& session,
               Prompter& prompter, QObject* parent = nullptr);
    ~LabelMaker() override;

    // Starts a run over `devices`, in this order; a run still going on stops first.
    void makeLabels(const QList<DeviceEntry>& devices);
    bool running() const { return m_run != nullptr; }
    // Stops the run going on, if any.
    void stop();

    // Replaces the file manager (tests); the maker does not own it.
    void setFolderShower(FolderShower& shower) { m_shower = &shower; }

signals:
    void runningChanged(bool running);
    // A label file was written.
    void labelSaved(const QString& path);

private:
    void onRunFinished(LabelRun* run);
    // The site of this run's labels, asking or telling the first time none is configured.
    LabelSite chooseSite();

    ArchiveService& m_archives;
    const RunDirectory& m_runDirectory;
    ConfigFile& m_config;
    const Session& m_session;
    Prompter& m_prompter;
    std::unique_ptr<FolderShower> m_systemShower;
    FolderShower* m_shower;
    QPointer<LabelRun> m_run;
    bool m_siteTold = false;
    std::optional<LabelSite> m_chosenSite; // the server's site, accepted but not written to config.ini
};

} // namespace korvane
