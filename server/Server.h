#pragma once

#include "handlers/AccountHandler.h"
#include "handlers/ArchiveHandler.h"
#include "handlers/ExtensionHandler.h"
#include "handlers/HistoryHandler.h"
#include "handlers/HistoryPruner.h"
#include "handlers/LevelWatcher.h"
#include "handlers/PlanHandler.h"
#include "handlers/ScheduleRunner.h"
#include "handlers/SearchHandler.h"
#include "handlers/ServerContext.h"
#include "handlers/ShareHandler.h"
#include "handlers/StoreWork.h"
#include "handlers/TreeHandler.h"
#include "handlers/UpdateHandler.h"
#include "net/Listener.h"
#include "net/Router.h"
#include "net/SessionRegistry.h"
#include "net/SlowWork.h"

#include <QObject>

#include <memory>

namespace korvane::server {

class ChangeFeed;
class Database;

// The server put together: the listener, the table of codes with the handler of each area, and
// what runs on its own (the level watcher, the plan schedule). Everything runs on the thread
// that created it, except password hashing (SlowWork), large database writes (StoreWork) and
// the thinning out of old archive versions (HistoryPruner).
class Server : public QObject
{
public:
    Server(const ServerOptions& options, const Database& db, QObject* parent = nullptr);
    ~Server() override;

    // Binds options.host:options.port (port 0: a free one). Returns false with a reason.
    bool listen(QString* error);
    QString address() const { return m_listener.address(); }
    quint16 port() const { return m_listener.port(); }

private:
    const ServerOptions& m_options;
    SessionRegistry m_sessions;
    SlowWork m_slowWork;
    StoreWork m_storeWork;
    ServerContext m_context;
    Router m_router;
    AccountHandler m_accounts;
    TreeHandler m_tree;
    ArchiveHandler m_archives;
    ShareHandler m_shares;
    PlanHandler m_plans;
    UpdateHandler m_updates;
    ExtensionHandler m_extensions;
    HistoryHandler m_history;
    SearchHandler m_search;
    LevelWatcher m_levelWatcher;
    ScheduleRunner m_scheduleRunner;
    HistoryPruner m_historyPruner;
    std::unique_ptr<ChangeFeed> m_feed; // PostgreSQL: what the other servers on the database announce
    Listener m_listener;                // last: its sessions end before what they use
};

} // namespace korvane::server
