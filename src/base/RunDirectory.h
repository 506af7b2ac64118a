#pragma once

#include <QString>

namespace korvane {

// The folder the client keeps its files in, and the fixed paths below it.
class RunDirectory
{
public:
    // KORVANE_HOME when set; else the executable's folder when it is writable and not the
    // installed copy's (which belongs to the package manager); else the per-user application
    // data folder.
    static QString locate();
    // The choice of locate(), from its inputs: `home` (KORVANE_HOME), the executable's folder,
    // the folder of an installed copy and the per-user data folder.
    static QString choose(const QString& home, const QString& programFolder, const QString& installedFolder,
                          const QString& dataFolder);

    explicit RunDirectory(QString root);

    const QString& root() const { return m_root; }
    // `relative` uses forward slashes, e.g. "config/config.ini".
    QString path(const QString& relative) const;

    QString configPath() const { return path(QStringLiteral("config/config.ini")); }
    QString storePath() const { return path(QStringLiteral("config/user.mdb")); }
    QString bufferDir() const { return path(QStringLiteral("buffer")); }
    QString labelDir() const { return path(QStringLiteral("lib/qr")); }
    // What the offline mode keeps of each user: a folder per user.
    QString offlineDir() const { return path(QStringLiteral("offline")); }

    // Creates the folders the client writes into, when missing: buffer, buffer/up, config,
    // dev, lib and lib/qr. A folder that cannot be created is left to fail later, silently.
    void prepareFolders() const;

private:
    QString m_root;
};

} // namespace korvane
