#pragma once

namespace korvane::server {

struct ServerOptions;

// File descriptors are one pool for the protocol's sessions, the web pages' connections, the
// database and the files of uploads and updates; when it runs dry, accepting fails and the
// event loop spins on the listening socket. So the server raises its soft limit to the hard
// one (what the service's LimitNOFILE allows), keeps kReservedFiles for its own files, gives
// the web pages at most a fifth of the rest (options.webMaxConnections when that is less), and
// the protocol the remainder: options.maxSessions is lowered, with a warning, when the limit
// leaves less. Returns the soft limit in force.
class OpenFileShare
{
public:
    static constexpr long long kReservedFiles = 128;

    // Applies the share to `options`; `web` tells whether the web pages are served.
    static long long apply(ServerOptions& options, bool web);

    // The share for a given limit (what apply() does after raising it), for tests.
    static void divide(long long limit, ServerOptions& options, bool web);
};

} // namespace korvane::server
