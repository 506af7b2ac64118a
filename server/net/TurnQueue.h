#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace korvane::server {

// Jobs waiting for a thread, taken in turns by the address that queued them: one job of each
// address with work waiting, then the next round. So a machine that queues hundreds of
// password checks makes a login from another address wait for at most one check of its own
// per busy address, not for all of them.
//
// Jobs queued `ahead` (logins from an address that has logged in to that account before) are
// all taken before any other, in the same turns by address: however many addresses keep
// failing, an owner's login waits only for the checks already running. Counts include the job
// being run until `finished`. Thread-safe.
class TurnQueue
{
public:
    using Job = std::function<void()>;

    void push(const QString& address, Job job, bool ahead = false);
    // The next job in turn, with its address; nothing when none waits.
    std::optional<std::pair<QString, Job>> takeNext();
    // A job taken from `address` has run (or was dropped): it no longer counts.
    void finished(const QString& address);

    // Jobs queued or running, in all and from one address.
    int count() const;
    int countFrom(const QString& address) const;

private:
    // The jobs of one priority, in turns by address.
    struct Lane
    {
        QHash<QString, std::deque<Job>> waiting;
        std::deque<QString> turns; // addresses with jobs waiting, the next turn first
    };

    mutable std::mutex m_mutex;
    std::array<Lane, 2> m_lanes;   // ahead first
    QHash<QString, int> m_counted; // waiting plus running, by address
    int m_count = 0;
};

} // namespace korvane::server
