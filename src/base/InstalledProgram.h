#pragma once

#include <QString>

namespace korvane {

// The folder the build's install rules put the client in (e.g. /usr/lib/korvane for the Debian
// package); empty for a build that installs no client.
QString InstalledProgramFolder();

// Whether the client in `programFolder` is the installed copy, i.e. `programFolder` is
// `installedFolder` (links resolved). An installed client belongs to the package manager: it
// keeps its files in the user's data folder, leaves the file-manager entries to the package and
// is updated through the package manager. A client run from its build folder is not installed,
// whatever the build was configured for.
bool IsInstalledProgram(const QString& programFolder, const QString& installedFolder = InstalledProgramFolder());

} // namespace korvane
