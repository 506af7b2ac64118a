/*
 * Keeps a marker file beside a cache file while a save awaits the server's confirmation, and sets
 * such a file aside before a download replaces it. MarkUnsent writes a random mark through an
 * atomic save. ClearUnsentMark removes the marker only while its contents still equal that mark;
 * ClearUnsent removes it whatever it holds. SetUnsentAside renames the cache file to a dated name
 * and drops the marker only after the rename succeeds.
 */
#include "archive/UnsentEdits.h"

#include "archive/ArchiveLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace korvane {

namespace {

QString MarkerPath(const QString& cachePath)
{
    return cachePath + QStringLiteral(".unsent");
}

// "<folder>/<base>.unsent-<stamp>.h", with a counter when the same second is taken already.
QString DatedPath(const QString& cachePath, const QDateTime& now)
{
    const QFileInfo info(cachePath);
    const QString stem = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".unsent-")
                         + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = stem + QStringLiteral(".h");
    // Counting starts at 2, so a second file in the same second becomes "...-HHmmss-2.h".
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + QStringLiteral(".h");
    return path;
}

} // namespace

QByteArray MarkUnsent(const QString& cachePath)
{
    quint64 random[2];
    QRandomGenerator::system()->fillRange(random);
    // Each 64-bit half becomes 16 hex digits, zero-padded, so every mark is 32 characters.
    const QByteArray mark =
        QByteArray::number(random[0], 16).rightJustified(16, '0') + QByteArray::number(random[1], 16).rightJustified(16, '0');
    QSaveFile marker(MarkerPath(cachePath));
    if (!marker.open(QIODevice::WriteOnly) || marker.write(mark) != mark.size() || !marker.commit())
        qCWarning(lcArchive) << "unsent marker not written:" << MarkerPath(cachePath) << marker.errorString();
    return mark;
}

void ClearUnsentMark(const QString& cachePath, QByteArrayView mark)
{
    if (cachePath.isEmpty() || mark.isEmpty())
        return;
    QFile marker(MarkerPath(cachePath));
    // Reading one byte more than the mark keeps a longer marker from matching on its prefix alone.
    if (!marker.open(QIODevice::ReadOnly) || marker.read(mark.size() + 1) != mark)
        return;
    marker.close();
    if (!marker.remove())
        qCWarning(lcArchive) << "unsent marker not removed:" << marker.fileName() << marker.errorString();
}

void ClearUnsent(const QString& cachePath)
{
    if (cachePath.isEmpty())
        return;
    QFile marker(MarkerPath(cachePath));
    if (marker.exists() && !marker.remove())
        qCWarning(lcArchive) << "unsent marker not removed:" << marker.fileName() << marker.errorString();
}

bool IsUnsent(const QString& cachePath)
{
    return QFile::exists(MarkerPath(cachePath));
}

SetAside SetUnsentAside(const QString& cachePath, const QDateTime& now)
{
    if (!IsUnsent(cachePath))
        return {};
    if (!QFile::exists(cachePath)) {
        // Nothing left to keep: the marker is stale.
        ClearUnsent(cachePath);
        return {};
    }
    QFile cache(cachePath);
    const QString kept = DatedPath(cachePath, now);
    if (!cache.rename(kept)) {
        qCWarning(lcArchive) << "unsent archive not set aside:" << cachePath << cache.errorString();
        return {SetAside::Outcome::Failed, {}};
    }
    ClearUnsent(cachePath);
    qCInfo(lcArchive) << "unsent archive kept as" << kept;
    return {SetAside::Outcome::Kept, kept};
}

} // namespace korvane
