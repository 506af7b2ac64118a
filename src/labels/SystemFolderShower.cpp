/*
 * Shows a saved file in the file manager. The platform's service is tried first, and then the
 * session bus path. OpenContainingFolder is the last fallback: it opens the folder without
 * selecting the file.
 */
#include "labels/SystemFolderShower.h"

#include "labels/LabelsLog.h"
#include "platform/ShowInFolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace korvane {

void SystemFolderShower::showInFolder(const QString& filePath)
{
    const QString absolute = QFileInfo(filePath).absoluteFilePath();
    // True means the platform service took the request; only false falls through to the bus.
    if (platform::ShowInFolder(absolute.toStdU16String()))
        return;
    ShowOnSessionBus(absolute);
}

void OpenContainingFolder(const QString& absoluteFilePath)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(absoluteFilePath).absolutePath());
    if (!QDesktopServices::openUrl(folder))
        qCInfo(lcLabels) << "the folder could not be opened:" << folder;
}

} // namespace korvane
