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

    void closeFile() { cacheFile.reset(); }
};

} // namespace korvane
