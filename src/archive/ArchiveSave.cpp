#include "archive/ArchiveSave.h"

#include "archive/ArchiveLog.h"
#include "archive/UnsentEdits.h"

#include <QSaveFile>

namespace korvane {

std::optional<QByteArray> WriteSavedArchive(const QString& cachePath, const QByteArray& text, QString* error)
{
    if (cachePath.isEmpty())
        return std::nullopt;
    // Marked unsent before the file is replaced: a crash between the two leaves the marker on
    // the former file (set aside needlessly at the next download, nothing lost), never the
    // edit without its marker, which the next download would replace unseen.
    const bool wasUnsent = IsUnsent(cachePath);
    const QByteArray mark = MarkUnsent(cachePath);
    // Written beside and renamed over the cache file: a failure or a crash leaves the former
    // file whole.
    QSaveFile file(cachePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        qCWarning(lcArchive) << "archive not saved:" << cachePath << file.errorString();
        if (!wasUnsent)
            ClearUnsent(cachePath);
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return mark;
}

} // namespace korvane
