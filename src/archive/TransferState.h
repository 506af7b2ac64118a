#pragma once

#include "browser/DeviceIndex.h"

#include <QFile>
#include <QString>

#include <memory>

namespace korvane {

// The device opened last, and its cache file while it is being written (download) or read
// (upload). One record for the client; opening a device replaces it.
struct TransferState
{
    DeviceEntry device;
    QString cachePath;                 // run directory + "/buffer/" + safe deviceId + ".h"
    std::unique_ptr<QFile> cacheFile;  // open while a transfer uses it, else null
    bool labelMode = false;

    void closeFile() { cacheFile.reset(); }
};

} // namespace korvane
