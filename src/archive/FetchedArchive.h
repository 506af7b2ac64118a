#pragma once

#include "base/DeviceIndex.h"

#include <QByteArray>
#include <QString>

namespace korvane {

// A device's archive as a fetch handed it over: the device as it was listed, its cache file,
// and the digest the cache file had then (equal to the server's). A window that shows it is
// bound to exactly this device and file, whatever is opened after it. Opened offline, it is
// the cache file as it stands, not checked with the server, and shown read-only.
struct FetchedArchive
{
    DeviceEntry device;
    QString cachePath;
    QByteArray digest;
    bool readOnly = false;
};

} // namespace korvane
