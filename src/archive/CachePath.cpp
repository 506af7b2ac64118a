/*
 * Joins the cache folder, the device id made safe, and ".h" into one path.
 */
#include "archive/CachePath.h"

#include "base/RunDirectory.h"
#include "text/SafeFileName.h"

namespace korvane {

QString CachePath(const RunDirectory& run, QByteArrayView deviceId)
{
    return run.bufferDir() + u'/' + SafePathName(deviceId) + QStringLiteral(".h");
}

} // namespace korvane
