#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvane {

class ConfigFile;

// The file managers' "一键分享" entries of one program: the extensions of share/type in
// config.ini, the caption, and the program they start with the file's path.
struct ShareMenus
{
    QList<QByteArray> extensions;
    QString caption;
    QString program; // absolute, with the platform's separators

    static ShareMenus of(const ConfigFile& config, const QString& executablePath);

    // Writes the entries: under the user's classes in the registry on Windows, and as desktop
    // files under `desktopDataHome` where that is given (Linux; empty: none).
    void write(const QString& desktopDataHome) const;

    // Removes what write() wrote, leaving entries and files that are not this program's. Returns
    // false when something of this program's could not be removed.
    bool remove(const QString& desktopDataHome) const;
};

} // namespace korvane
