/*
 * Raises the process's soft open-file limit to the hard one where the system allows it, then
 * splits what the reserve leaves between web connections and protocol sessions in ServerOptions.
 */
#include "core/OpenFileShare.h"

#include "core/ServerLog.h"
#include "core/ServerOptions.h"

#include <algorithm>
#include <sys/resource.h>

namespace korvane::server {

void OpenFileShare::divide(long long limit, ServerOptions& options, bool web)
{
    const long long spare = std::max(0LL, limit - kReservedFiles);
    if (web) {
        // For example, a limit of 1024 leaves 896 spare; a fifth of that is 179, which is below
        // the default 256, so the web pages get 179 and the sessions 717.
        const long long share = std::max(1LL, std::min<long long>(options.webMaxConnections, spare / 5));
        if (share < options.webMaxConnections)
            qCWarning(lcServer) << "the open-file limit" << limit << "leaves the web pages" << share << "connections";
        options.webMaxConnections = int(share);
    }
    // This is at least one even when the reserve takes the whole limit. maxSessions is only ever
    // lowered here.
    const long long sessions = std::max(1LL, spare - (web ? options.webMaxConnections : 0));
    if (sessions < options.maxSessions) {
        qCWarning(lcServer) << "the open-file limit" << limit << "leaves room for" << sessions
                            << "sessions; raise it (LimitNOFILE) for" << options.maxSessions;
        options.maxSessions = int(sessions);
    }
}

long long OpenFileShare::apply(ServerOptions& options, bool web)
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return -1;
    // A failed raise is ignored, and the soft limit as it stands is used.
    if (files.rlim_cur != files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            files = raised;
    }
    // An unlimited soft limit counts as 2^20, so the share is taken of a finite number.
    const long long limit = files.rlim_cur == RLIM_INFINITY ? (1LL << 20) : static_cast<long long>(files.rlim_cur);
    divide(limit, options, web);
    return limit;
}

} // namespace korvane::server
