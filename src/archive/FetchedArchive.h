#pragma once

#include "base/DeviceIndex.h"

#include <QByteArray>
#include <QString>

namespace korvane {

// A device's archive as a fetch handed it over: the device as it was listed, its cache file,
// and the digest the cache file had then (equal to the server's). A window that shows it is
// bound to exactly this device and file, whatever is opened after it.
struct FetchedArchive
{
    DeviceEntry device;
    QString cachePath;
    QByteArray digest;
};

} // namespace korvane
