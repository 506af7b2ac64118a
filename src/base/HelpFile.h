#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korvane {

// Where "帮助主题(&H)" looks for the user guide.
struct HelpLocations
{
    QString runDirectory;
    QString programDirectory;
    // The desktop opens compiled help ("help.chm", on Windows).
    bool compiledHelpOpens = false;
};

// The places of the user guide, in the order they are tried: "help.chm" in the run directory
// (only where compiled help opens), then "help/index.html" in the run directory, then beside
// the program. A folder named twice is tried once.
QStringList HelpFileCandidates(const HelpLocations& where);

// The first candidate that is a file, or nothing.
std::optional<QString> FindHelpFile(const HelpLocations& where);

} // namespace korvane
