#pragma once

#include "AccountHandler.h"
#include "ArchiveHandler.h"
#include "LevelWatcher.h"
#include "PlanHandler.h"
#include "Router.h"
#include "ScheduleRunner.h"
#include "ServerContext.h"
#include "SessionRegistry.h"
#include "ShareHandler.h"
#include "SlowWork.h"
#include "TreeHandler.h"
#include "UpdateHandler.h"

#include <QObject>
#include <QTcpServer>

#include <memory>

namespace korvane::server {

class Database;

// The listening server: accepts connections, gives each a Session, and routes every code to
// the handler of its subsystem. Everything runs on the thread that created it, except
// password hashing (SlowWork).
class Server : public QObject
{
public:
    static constexpr qsizetype kMaxSessions = 1000;

    Server(const ServerOptions& options, const Database& db, QObject* parent = nullptr);
    ~Server() override;

    // Binds options.host:options.port (port 0: a free one). Returns false with a reason.
    bool listen(QString* error);
    QString address() const;
    quint16 port() const;

private:
    void onNewConnection();
    void deliverPlanItem(const PlanItem& item, const QDateTime& minute);

    const ServerOptions& m_options;
    SessionRegistry m_sessions;
    SlowWork m_slowWork;
    ServerContext m_context;
    Router m_router;
    AccountHandler m_accounts;
    TreeHandler m_tree;
    ArchiveHandler m_archives;
    ShareHandler m_shares;
    PlanHandler m_plans;
    UpdateHandler m_updates;
    LevelWatcher m_levelWatcher;
    ScheduleRunner m_scheduleRunner;
    QTcpServer m_tcp;
};

} // namespace korvane::server
