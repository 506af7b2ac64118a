#include "labels/SystemFolderShower.h"

#include "labels/LabelsLog.h"
#include "platform/ShowInFolder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace korvane {
namespace {

void openFolder(const QString& filePath)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(filePath).absolutePath());
    if (!QDesktopServices::openUrl(folder))
        qCInfo(lcLabels) << "the folder could not be opened:" << folder;
}

} // namespace

void SystemFolderShower::showInFolder(const QString& filePath)
{
    if (platform::ShowInFolder(QFileInfo(filePath).absoluteFilePath().toStdU16String()))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(filePath);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [filePath](QDBusPendingCallWatcher* w) {
        if (w->isError()) {
            qCInfo(lcLabels) << "no file manager on the session bus:" << w->error().message();
            openFolder(filePath);
        }
        w->deleteLater();
    });
}

} // namespace korvane
