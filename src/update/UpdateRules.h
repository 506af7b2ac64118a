#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace korvane {

// "文件大小：" and the size in MB (1048576 bytes), rounded half away from zero to two decimals
// and written in the shortest form ("1.5MB", "1MB").
QString SizeText(qint64 totalBytes);

// The part received, in whole percent with the fraction cut off, at most 100. A total of 0 or
// less (an announcement that was no number) gives 0: there is nothing to divide by.
int DownloadPercentage(qint64 receivedBytes, qint64 totalBytes);

// Whether the digest the server sent matches the one computed from the download: exactly, byte
// for byte (the computed one is lower case, so an upper-case digest fails); an empty digest on
// either side never matches.
bool DigestMatches(QByteArrayView computed, QByteArrayView announced);

} // namespace korvane
