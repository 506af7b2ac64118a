#pragma once

#include "base/CurrentUser.h"
#include "base/DeviceIndex.h"

#include <QByteArray>
#include <QMap>
#include <QObject>

namespace korvane {

// The server the client connects to, as the configuration settles it.
struct ServerEndpoint
{
    QByteArray host;
    int port = 0;
};

// What is one per session of the client, and nothing else: the connection and login flags, the
// logged-in user and the device index of the last "设名" reply. It is made at program entry and
// handed to the code that needs it; a test makes a fresh one. Each part has one writer, named at
// its setter, and every change is announced with the new value. Per-request state never lives
// here: it belongs to the object that makes the request.
class Session : public QObject
{
    Q_OBJECT

public:
    explicit Session(QByteArray localVersion, QObject* parent = nullptr);

    bool connected() const { return m_connected; }
    bool loggedIn() const { return m_loggedIn; }
    // The user logged in on this computer without the server: what was saved at the last
    // online login is shown, read-only. Never at the same time as loggedIn().
    bool offline() const { return m_offline; }
    // A version reply equal to the local version has arrived.
    bool versionChecked() const { return m_versionChecked; }
    // The program is ending: nothing more is sent.
    bool ending() const { return m_ending; }
    const QByteArray& localVersion() const { return m_localVersion; }
    const ServerEndpoint& server() const { return m_server; }
    // The user of the last login request and reply. Kept after a logout until the next login.
    const CurrentUser& user() const { return m_user; }
    const DeviceIndex& deviceIndex() const { return m_deviceIndex; }
    // The protocol extensions the server offered on this connection, name to value (empty when
    // the server offers none or has not answered yet).
    const QMap<QByteArray, QByteArray>& serverExtensions() const { return m_serverExtensions; }

    // Written by the connection keeper (a connect result) and the lost-connection handler. A
    // lost connection forgets the server's extensions: the next server may offer others.
    void setConnected(bool connected);
    // Written by the extension exchange.
    void setServerExtensions(QMap<QByteArray, QByteArray> offered);
    // Written by the account session: the user name and password of a login request...
    void setCredentials(const QByteArray& userName, const QByteArray& password);
    // ... a successful login reply, a logout, and a changed level.
    void logIn(const QByteArray& nickname, int permissionLevel);
    void logOut();
    void setPermissionLevel(int level);
    // Written by the offline mode: an offline login with the nickname and level saved at the
    // last online one (the credentials are the form's), and its end.
    void beginOffline(const QByteArray& nickname, int permissionLevel);
    void endOffline();
    // Written by the version check.
    void confirmVersion();
    // Written by the program's end.
    void setEnding();
    // Written by the server address settings.
    void setServer(const ServerEndpoint& server);
    // Written by the browser: a new index replaces the old one whole.
    void replaceDeviceIndex(DeviceIndex index);
    // Written by an archive save: the three fields the archive editor edits, in the first entry
    // whose id is `deviceId` (none when the index no longer holds it).
    void setDeviceShownFields(QByteArrayView deviceId, const QByteArray& componentsShown,
                              const QByteArray& changesShown, const QByteArray& viewPassword);

signals:
    void connectedChanged(bool connected);
    void loggedInChanged(bool loggedIn);
    void permissionLevelChanged(int level);
    // An answer of the extension exchange, or a lost connection that forgot the last one.
    void serverExtensionsChanged();
    void offlineChanged(bool offline);
    // Around a replacement of the whole index: views of the old one must let go first.
    void deviceIndexAboutToBeReplaced();
    void deviceIndexReplaced(const korvane::DeviceIndex& index);

private:
    bool m_connected = false;
    bool m_loggedIn = false;
    bool m_offline = false;
    bool m_versionChecked = false;
    bool m_ending = false;
    QByteArray m_localVersion;
    ServerEndpoint m_server;
    CurrentUser m_user;
    DeviceIndex m_deviceIndex;
    QMap<QByteArray, QByteArray> m_serverExtensions;
};

} // namespace korvane
