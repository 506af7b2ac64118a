/*
 * Holds the per-session flags, the user and the device index, and emits a signal for the changes
 * that have listeners; the credentials, version check, ending and server setters only store their
 * value.
 */
#include "base/Session.h"

namespace korvane {

Session::Session(QByteArray localVersion, QObject* parent) : QObject(parent), m_localVersion(std::move(localVersion)) {}

void Session::setConnected(bool connected)
{
    // A repeated value emits nothing, so listeners see only real transitions.
    if (m_connected == connected)
        return;
    m_connected = connected;
    // Decided before clearing: serverExtensionsChanged fires only when a non-empty map was
    // forgotten, and after connectedChanged, so its listeners already see the disconnection.
    const bool forgetExtensions = !connected && !m_serverExtensions.isEmpty();
    if (!connected)
        m_serverExtensions.clear();
    emit connectedChanged(connected);
    if (forgetExtensions)
        emit serverExtensionsChanged();
}

void Session::setServerExtensions(QMap<QByteArray, QByteArray> offered)
{
    m_serverExtensions = std::move(offered);
    emit serverExtensionsChanged();
}

void Session::setCredentials(const QByteArray& userName, const QByteArray& password)
{
    m_user.userName = userName;
    m_user.password = password;
}

void Session::logIn(const QByteArray& nickname, int permissionLevel)
{
    m_user.nickname = nickname;
    m_user.permissionLevel = permissionLevel;
    m_loggedIn = true;
    emit loggedInChanged(true);
}

void Session::logOut()
{
    m_loggedIn = false;
    emit loggedInChanged(false);
}

void Session::setPermissionLevel(int level)
{
    m_user.permissionLevel = level;
    emit permissionLevelChanged(level);
}

void Session::beginOffline(const QByteArray& nickname, int permissionLevel)
{
    m_user.nickname = nickname;
    m_user.permissionLevel = permissionLevel;
    m_offline = true;
    emit offlineChanged(true);
}

void Session::endOffline()
{
    // Ending an offline session that was never begun announces nothing.
    if (!m_offline)
        return;
    m_offline = false;
    emit offlineChanged(false);
}

void Session::confirmVersion()
{
    m_versionChecked = true;
}

void Session::setEnding()
{
    m_ending = true;
}

void Session::setServer(const ServerEndpoint& server)
{
    m_server = server;
}

void Session::replaceDeviceIndex(DeviceIndex index)
{
    // The about-to signal comes before the move, so views into the old index's text can let go
    // while that text still exists.
    emit deviceIndexAboutToBeReplaced();
    m_deviceIndex = std::move(index);
    emit deviceIndexReplaced(m_deviceIndex);
}

void Session::setDeviceShownFields(QByteArrayView deviceId, const QByteArray& componentsShown,
                                   const QByteArray& changesShown, const QByteArray& viewPassword)
{
    // An empty id is never looked up, so it cannot match an entry whose id field is empty.
    const qsizetype entry = deviceId.isEmpty() ? -1 : m_deviceIndex.findById(deviceId);
    if (entry < 0)
        return;
    m_deviceIndex.setField(entry, DeviceField::ComponentsShown, componentsShown);
    m_deviceIndex.setField(entry, DeviceField::ChangesShown, changesShown);
    m_deviceIndex.setField(entry, DeviceField::ViewPassword, viewPassword);
}

} // namespace korvane
