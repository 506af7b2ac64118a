#pragma once

#include "core/ServerOptions.h"

#include <QStringList>

namespace korvane::server {

// Applies to the running server's options what a configuration reload (SIGHUP) may change
// while sessions are open: the version text announced to clients and the updates folder, which
// every request reads afresh. Everything else (addresses, database, timers, retention) is bound
// at start; for those the running values stay, and their option names are returned, so the
// log can say they wait for a restart.
QStringList ApplyReloadableOptions(ServerOptions& running, const ServerOptions& reread);

} // namespace korvane::server
