/*
 * Tells whether the client runs from the folder the build installs it to, which comes from a
 * build-time define.
 */
#include "base/InstalledProgram.h"

#include <QFileInfo>

namespace korvane {

QString InstalledProgramFolder()
{
#ifdef KORVANE_INSTALLED_CLIENT_DIR
    return QStringLiteral(KORVANE_INSTALLED_CLIENT_DIR);
#else
    return {};
#endif
}

bool IsInstalledProgram(const QString& programFolder, const QString& installedFolder)
{
    if (programFolder.isEmpty() || installedFolder.isEmpty())
        return false;
    // An empty canonical path means the folder does not exist, so it never matches.
    const QString program = QFileInfo(programFolder).canonicalFilePath();
    return !program.isEmpty() && program == QFileInfo(installedFolder).canonicalFilePath();
}

} // namespace korvane
