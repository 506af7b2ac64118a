#pragma once

#include <QByteArrayView>
#include <QString>

namespace korvane {

class RunDirectory;

// The cache file of a device: the cache folder + the device id made safe + ".h". The id comes
// from the server, so nothing in it may lead out of the folder.
QString CachePath(const RunDirectory& run, QByteArrayView deviceId);

} // namespace korvane
