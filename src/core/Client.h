#pragma once

#include "accounts/AccountSession.h"
#include "accounts/CredentialStore.h"
#include "archive/DeviceFetch.h"
#include "base/ConfigFile.h"
#include "base/Records.h"
#include "base/RunDirectory.h"
#include "browser/OrgBrowser.h"
#include "labels/LabelMaker.h"
#include "net/Connection.h"
#include "net/ConnectionKeeper.h"
#include "net/ConnectionLink.h"
#include "net/Dispatcher.h"
#include "net/QtWaitTimer.h"
#include "net/SocketSender.h"
#include "plans/PlanSession.h"
#include "sharing/ShareSession.h"
#include "update/UpdateDownload.h"
#include "update/VersionCheck.h"

#include <QObject>

namespace korvane {

class Prompter;

// The client's core: its records, configuration, credential store, connection, dispatcher,
// keeper and the protocol state of each feature, wired together. It registers every reply
// route; windows are built on top of it, connect to the signals and only show.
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
    AccountSession account;
    OrgBrowser browser;
    DeviceFetch deviceFetch;
    LabelMaker labels;
    PlanSession plans;
    ShareSession share;
    UpdateDownload update;

    // What a lost connection does: not connected, connectionLost (the window owner goes back to
    // the login window when the main window is open), and the keeper woken.
    void onConnectionLost();

signals:
    void connectionLost();
    // "设取": the server took the archive; the editor commits its boxes.
    void archiveTaken();
};

} // namespace korvane
