#pragma once

#include "accounts/AccountSession.h"
#include "accounts/CredentialStore.h"
#include "accounts/ServerSettings.h"
#include "archive/ArchiveHistory.h"
#include "archive/ArchiveService.h"
#include "base/ConfigFile.h"
#include "base/LocalVersion.h"
#include "base/RunDirectory.h"
#include "base/Session.h"
#include "browser/BrowserOptions.h"
#include "browser/DeviceSearch.h"
#include "browser/OrgBrowser.h"
#include "labels/LabelMaker.h"
#include "net/Connection.h"
#include "net/ConnectionKeeper.h"
#include "net/ConnectionLink.h"
#include "net/Dispatcher.h"
#include "net/ExtensionExchange.h"
#include "net/Notices.h"
#include "net/QtWaitTimer.h"
#include "net/SocketSender.h"
#include "offline/OfflineMode.h"
#include "plans/PlanSession.h"
#include "sharing/ShareSession.h"
#include "update/UpdateDownload.h"
#include "update/VersionCheck.h"

#include <QObject>

namespace korvane {

class Prompter;

// The composition root of the client's core: the session, the configuration, the credential
// store, the connection with its dispatcher and keeper, and every feature, each installing its
// own reply routes. Nothing in the client includes it but the program's entry and the window
// owner; windows get the feature objects they show.
class Client : public QObject
{
    Q_OBJECT

public:
    Client(const QString& runDirectory, Prompter& prompter, QObject* parent = nullptr);
    ~Client() override;

    RunDirectory run;
    ConfigFile config;
    CredentialStore store;
    Prompter& prompter;
    Session session;
    Connection connection;
    SocketSender sender;
    Dispatcher dispatcher;

private:
    QtWaitTimer m_keeperTimer;
    ConnectionLink m_link;

public:
    ConnectionKeeper keeper;
    Notices notices;
    ExtensionExchange extensionExchange;
    AccountSession account;
    ServerSettings serverSettings;
    OrgBrowser browser;
    DeviceSearch search;
    BrowserOptions options;
    ArchiveService archives;
    ArchiveHistory history;
    LabelMaker labels;
    PlanSession plans;
    ShareSession share;
    UpdateDownload update;
    VersionCheck versionCheck;
    OfflineMode offline;

    // What a lost connection does: not connected, every request in flight ends, connectionLost
    // (the window owner goes back to the login window when the main window is open), and the
    // keeper woken.
    void onConnectionLost();

signals:
    void connectionLost();
};

} // namespace korvane
