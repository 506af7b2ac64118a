#pragma once

#include "core/ServerClock.h"
#include "core/ServerOptions.h"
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

// What every handler works with: the options, the stores, the open sessions, the slow-work
// pool and the clock.
struct ServerContext
{
    ServerContext(const ServerOptions& options, const Database& db, SessionRegistry& sessions, SlowWork& slowWork)
        : options(options),
          db(db),
          users(db),
          org(db),
          devices(db, ServerClock(options.clockFile)),
          shares(db),
          plans(db),
          sessions(sessions),
          slowWork(slowWork),
          clock(ServerClock(options.clockFile))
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
    std::function<QDateTime()> clock; // the server's local time
};

} // namespace korvane::server
