#pragma once

#include <QLoggingCategory>

namespace korvane::server {

// korvane.server.turns (debug, off unless asked for, e.g.
// QT_LOGGING_RULES="korvane.server.turns.debug=true"): a trace of the server thread's time.
// One line for each turn of the event loop that handled something:
//   turn START POSTED WAITED BUSY HANDLED
// (when the turn began, the time its posted events took, the time it waited in the kernel,
// the time from waking to the end of the turn, the sockets and timers it handled), and one for
// each message a session handled:
//   message START TOOK ON-CPU PEER-PORT CODE
// (the time the thread ran meanwhile: less than TOOK when it waited for the machine, a lock or
// the disk; CODE as hex). Times are nanoseconds of the monotonic clock, which every process of the
// machine shares, so a client's slow requests can be laid beside what the thread was doing.
Q_DECLARE_LOGGING_CATEGORY(lcTurns)

// The monotonic clock, in nanoseconds.
qint64 MonotonicNs();
// The calling thread's processor time, in nanoseconds.
qint64 ThreadCpuNs();

} // namespace korvane::server
