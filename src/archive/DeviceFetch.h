#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>

namespace korvane {

class Prompter;
class RunDirectory;

// The cache file of a device: the cache folder + the device id made safe + ".h". The id comes
// from the server, so nothing in it may lead out of the folder.
QString CachePath(const RunDirectory& run, QByteArrayView deviceId);
class Sender;
struct Records;

// Opens a device: asks the server for the digest of its archive, compares it with the cached
// copy, pulls the file when they differ, and hands a current cache file to the editor (or the
// label maker). Downloads go to a temporary file that replaces the cache file only when the
// transfer completes, so an interrupted one never leaves a torn cache file.
class DeviceFetch : public QObject
{
    Q_OBJECT

public:
    // Transfers of one device whose digest still differs after this many in a row stop, and
    // the user is told, instead of repeating for ever.
    static constexpr int kMaxTransfers = 3;

    DeviceFetch(Records& records, Sender& sender, const RunDirectory& run, Prompter& prompter,
                QObject* parent = nullptr);

    // Opens the device whose list item value is `itemValue` (its device id); nothing happens
    // for a value that is not in the device index. Returns whether the device was asked for.
    bool fetchDevice(int itemValue, bool labelMode);
    void onDigestReply(QByteArrayView payload);
    void onFileBegin(QByteArrayView payload);
    void onFileChunk(QByteArrayView payload);
    // "文完" arrived: the download is complete; it replaces the cache file.
    void finishDownload();

signals:
    // The device list is to be disabled or enabled again (disabled in label mode until a match).
    void listEnabled(bool enabled);
    // The cache file is current: open it in the editor, or make its label in label mode.
    void deviceReady();

private:
    Records& m_records;
    Sender& m_sender;
    const RunDirectory& m_run;
    Prompter& m_prompter;
    int m_transfers = 0; // completed transfers of the current device that did not match
};

} // namespace korvane
