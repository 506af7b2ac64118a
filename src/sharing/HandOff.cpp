/*
 * Turns a second start's arguments into a stored hand-off path, then wakes the running instance.
 * RecordHandedFile stores the path in "exfile", which SignalHandOff's receiver reads.
 */
#include "sharing/HandOff.h"

#include "base/ConfigFile.h"
#include "base/WindowEndpoint.h"
#include "text/Gbk.h"
#include "text/Trim.h"

#include <QDir>
#include <QFileInfo>

namespace korvane {

HandedFile RecordHandedFile(ConfigFile& config, const QStringList& arguments, const QString& launchDirectory)
{
    QStringList pieces;
    for (const QString& argument : arguments) {
        if (!argument.isEmpty())
            pieces.append(argument);
    }
    HandedFile handed;
    const QString joined = pieces.join(QLatin1Char(' '));
    // With no non-empty argument, the path stays empty and exists stays false. For example,
    // "/home/u/My" and "File.txt" rebuild "/home/u/My File.txt".
    if (joined.isEmpty())
        return handed;
    const QString base = launchDirectory.isEmpty() ? QDir::currentPath() : launchDirectory;
    handed.path = QDir::toNativeSeparators(QDir(base).absoluteFilePath(joined));
    const QByteArray stored = gbk::encode(handed.path);
    // config.ini trims its values: a path ending in a blank would come back as another one.
    if (!QFileInfo(handed.path).isFile() || gbk::decode(stored) != handed.path || Trim(stored) != stored)
        return handed;
    handed.exists = true;
    config.write(config::kHandedFile, stored);
    return handed;
}

bool SignalHandOff(int token)
{
    // The message carries no text; the path travels through config.ini.
    return WindowEndpoint::sendText(token, {});
}

} // namespace korvane
