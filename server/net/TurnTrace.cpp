/*
 * Reads two clocks through clock_gettime, the monotonic clock and the calling thread's processor
 * time, and turns each into one count of nanoseconds.
 */
#include "net/TurnTrace.h"

#include <ctime>

namespace korvane::server {

Q_LOGGING_CATEGORY(lcTurns, "korvane.server.turns", QtInfoMsg)

qint64 MonotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 ThreadCpuNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace korvane::server
