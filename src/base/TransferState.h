#pragma once

#include "base/DeviceIndex.h"

#include <QFileDevice>
#include <QString>

#include <memory>

namespace korvane {

// The device opened last, and its cache file while it is being written (download) or read
// (upload). One record for the client; opening a device replaces it.
struct TransferState
{
    DeviceEntry device;
    QString cachePath; // run directory + "/buffer/" + safe deviceId + ".h"
    // Open while a transfer uses it, else null: a QSaveFile while a download is written (the
    // cache file is replaced only when the download completes), a QFile while it is uploaded.
    std::unique_ptr<QFileDevice> cacheFile;
    bool labelMode = false;
    // The mark of the unsent marker that the save being uploaded wrote; once the upload's last
    // piece is sent, the file and mark that the server's next confirmation ("设取") clears. Kept
    // apart from cachePath, which follows the device opened last: a confirmation that arrives
    // after another device was opened, or after a newer save of the file, clears neither.
    QByteArray uploadMark;
    QString confirmPath;
    QByteArray confirmMark;

    void closeFile() { cacheFile.reset(); }
};

} // namespace korvane
