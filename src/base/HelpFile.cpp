/*
 * Lists the places the user guide may be, in the order they are tried, and picks the first one
 * that exists as a file.
 */
#include "base/HelpFile.h"

#include <QDir>
#include <QFileInfo>

namespace korvane {

QStringList HelpFileCandidates(const HelpLocations& where)
{
    QStringList candidates;
    auto add = [&candidates](const QString& folder, const QString& file) {
        if (folder.isEmpty())
            return;
        // Cleaning the absolute path lets a folder given twice, even with a trailing slash or
        // "..", compare equal, so contains() keeps one copy.
        const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(file));
        if (!candidates.contains(path))
            candidates.append(path);
    };
    if (where.compiledHelpOpens)
        add(where.runDirectory, QStringLiteral("help.chm"));
    add(where.runDirectory, QStringLiteral("help/index.html"));
    add(where.programDirectory, QStringLiteral("help/index.html"));
    return candidates;
}

std::optional<QString> FindHelpFile(const HelpLocations& where)
{
    for (const QString& candidate : HelpFileCandidates(where))
        if (QFileInfo(candidate).isFile())
            return candidate;
    return std::nullopt;
}

} // namespace korvane
