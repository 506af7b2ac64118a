#include "base/RunDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvane {

QString RunDirectory::locate()
{
    const QString home = qEnvironmentVariable("KORVANE_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(exeDir).isWritable())
        return exeDir;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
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
