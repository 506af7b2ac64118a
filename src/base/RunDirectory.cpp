#include "base/RunDirectory.h"

#include "base/InstalledProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvane {

QString RunDirectory::locate()
{
    const QString chosen =
        choose(qEnvironmentVariable("KORVANE_HOME"), QCoreApplication::applicationDirPath(), InstalledProgramFolder(),
               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QDir().mkpath(chosen);
    return chosen;
}

QString RunDirectory::choose(const QString& home, const QString& programFolder, const QString& installedFolder,
                             const QString& dataFolder)
{
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    // The installed copy's folder may be writable (for root, say), but files written there
    // would be left behind by the package manager and shared by every user.
    if (!IsInstalledProgram(programFolder, installedFolder) && QFileInfo(programFolder).isWritable())
        return programFolder;
    return dataFolder;
}

RunDirectory::RunDirectory(QString root) : m_root(std::move(root)) {}

QString RunDirectory::path(const QString& relative) const
{
    return m_root + u'/' + relative;
}

void RunDirectory::prepareFolders() const
{
    const QDir root(m_root);
    for (const char* folder : {"buffer", "buffer/up", "config", "dev", "lib", "lib/qr"})
        root.mkpath(QString::fromLatin1(folder));
}

} // namespace korvane
