#pragma once

#include "core/ServerClock.h"
#include "core/ServerOptions.h"
#include "net/UploadBuffer.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "store/PlanStore.h"
#include "store/ShareStore.h"
#include "store/UserStore.h"

#include <QDateTime>

#include <functional>

namespace korvane::server {

class Database;
class SessionRegistry;
class SlowWork;
class StoreWork;

// What every handler works with: the options, the stores, the open sessions, the slow-work
// pool, the thread for large database writes and the clock.
struct ServerContext
{
    ServerContext(const ServerOptions& options, const Database& db, SessionRegistry& sessions, SlowWork& slowWork,
                  StoreWork& storeWork)
        : options(options),
          db(db),
          users(db),
          org(db),
          devices(db, ServerClock(options.clockFile)),
          shares(db),
          plans(db),
          sessions(sessions),
          slowWork(slowWork),
          storeWork(storeWork),
          clock(ServerClock(options.clockFile)),
          uploadFolder(UploadBuffer::folderFor(options.databasePath))
    {}

    const ServerOptions& options;
    const Database& db;
    UserStore users;
    OrgStore org;
    DeviceStore devices;
    ShareStore shares;
    PlanStore plans;
    SessionRegistry& sessions;
    SlowWork& slowWork;
    StoreWork& storeWork; // large database writes, off the server's thread
    std::function<QDateTime()> clock; // the server's local time
    QString uploadFolder;             // where unfinished uploads are kept (the server makes it at start)
};

} // namespace korvane::server
