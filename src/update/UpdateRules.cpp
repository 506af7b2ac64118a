/*
 * Rules the update download uses to format the size, to compute the percentage and to compare the
 * digest.
 */
#include "update/UpdateRules.h"

#include <algorithm>
#include <cmath>

namespace korvane {

QString SizeText(qint64 totalBytes)
{
    const double megabytes = double(totalBytes) / 1048576.0;
    const double rounded = std::round(megabytes * 100.0) / 100.0; // halves away from zero
    return QStringLiteral(u"文件大小：") + QString::asprintf("%.13g", rounded) + QStringLiteral("MB");
}

int DownloadPercentage(qint64 receivedBytes, qint64 totalBytes)
{
    if (totalBytes <= 0 || receivedBytes <= 0)
        return 0;
    // Multiplying before dividing keeps whole-percent precision: 786432 × 100 / 1572864 = 50. The
    // minimum caps the value when more arrives than was announced.
    return int(std::min<qint64>(100, receivedBytes * 100 / totalBytes));
}

bool DigestMatches(QByteArrayView computed, QByteArrayView announced)
{
    return !computed.isEmpty() && computed == announced;
}

} // namespace korvane
