#pragma once

#include "labels/FolderShower.h"

#include <QObject>
#include <QString>

#include <memory>

namespace korvane {

class CellGrid;
class ConfigFile;
class DeviceFetch;
class Prompter;
class RunDirectory;
struct Records;

// Makes the QR labels of the devices waiting in the label queue, one after another: each device
// is fetched in label mode, its label is drawn from its archive record and saved as a JPEG file
// in the label folder, and then the next queued device is fetched.
//
// The file manager shows the last label once, when the run ends, rather than once per label (a
// window per label on a run of fifty). A run ends when the queue is empty, at the first device
// that gets no label (its record is too short; the devices after it stay queued), or when a
// label cannot be written: the user is told once and the rest of the queue is dropped.
class LabelMaker : public QObject
{
    Q_OBJECT

public:
    LabelMaker(Records& records, DeviceFetch& fetch, const RunDirectory& run, const ConfigFile& config,
               Prompter& prompter, QObject* parent = nullptr);
    ~LabelMaker() override;

    // Starts a run over the label queue (filled by the device list).
    void start();
    // The archive of the device opened last in label mode is loaded; `record` is its archive
    // record (names in column 0, values in column 1). Makes and saves its label and goes on.
    void makeDeviceLabel(const CellGrid& record);

    // Replaces the file manager (tests); the maker does not own it.
    void setFolderShower(FolderShower& shower) { m_shower = &shower; }

signals:
    // A label file was written.
    void labelSaved(const QString& path);

private:
    void endRun();

    Records& m_records;
    DeviceFetch& m_fetch;
    const RunDirectory& m_run;
    const ConfigFile& m_config;
    Prompter& m_prompter;
    std::unique_ptr<FolderShower> m_systemShower;
    FolderShower* m_shower;
    QString m_lastSaved; // the last label of the current run, shown when the run ends
};

} // namespace korvane
