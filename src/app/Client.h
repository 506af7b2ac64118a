#pragma once

#include "accounts/CredentialStore.h"
#include "app/ConfigFile.h"
#include "app/Records.h"
#include "app/RunDirectory.h"
#include "archive/DeviceFetch.h"
#include "net/Connection.h"
#include "net/ConnectionLink.h"
#include "net/ConnectionKeeper.h"
#include "net/Dispatcher.h"
#include "net/QtWaitTimer.h"
#include "net/SocketSender.h"
#include "update/VersionCheck.h"

#include <QObject>

#include <functional>

namespace korvane {

class Prompter;

// The client's core: its records, configuration, credential store, connection, dispatcher and
// keeper, wired together. Windows are built on top of it and plug their parts into the hooks.
class Client : public QObject
{
    Q_OBJECT

public:
    Client(const QString& runDirectory, Prompter& prompter, QObject* parent = nullptr);
    ~Client() override;

    RunDirectory run;
    Records records;
    ConfigFile config;
    CredentialStore store;
    Prompter& prompter;
    Connection connection;
    SocketSender sender;
    Dispatcher dispatcher;

private:
    QtWaitTimer m_keeperTimer;
    ConnectionLink m_link;

public:
    ConnectionKeeper keeper;
    VersionCheck versionCheck;
    DeviceFetch deviceFetch;

    // Set by the windows: whether the main window is open, and switching back to the login
    // window (closing the windows opened after login).
    std::function<bool()> mainWindowOpen;
    std::function<void()> switchAccount;

    // What a lost connection does: not connected, back to the login window when the main
    // window is open, and the keeper woken.
    void onConnectionLost();
};

} // namespace korvane
