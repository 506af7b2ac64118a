// ShowOnSessionBus where Qt has D-Bus (Linux desktops): the freedesktop file-manager interface.
#include "labels/LabelsLog.h"
#include "labels/SystemFolderShower.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QUrl>

namespace korvane {

void ShowOnSessionBus(const QString& absoluteFilePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the folder is opened directly.
    if (!bus.isConnected()) {
        OpenContainingFolder(absoluteFilePath);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(absoluteFilePath).toString()} << QString();
    // The call is asynchronous, so nothing waits for the file manager; the watcher has no parent
    // and deletes itself once the reply is handled.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [absoluteFilePath](QDBusPendingCallWatcher* w) {
                         // A failed call, for example when no service owns the name, falls back to
                         // opening the folder.
                         if (w->isError()) {
                             qCInfo(lcLabels) << "no file manager on the session bus:" << w->error().message();
                             OpenContainingFolder(absoluteFilePath);
                         }
                         w->deleteLater();
                     });
}

} // namespace korvane
