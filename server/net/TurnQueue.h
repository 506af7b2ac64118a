#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace korvane::server {

// Jobs waiting for a thread, taken in turns by the address that queued them: one job of each
// address with work waiting, then the next round. So a machine that queues hundreds of
// password checks makes a login from another address wait for at most one check of its own
// per busy address, not for all of them. Counts include the job being run until `finished`.
// Thread-safe.
class TurnQueue
{
public:
    using Job = std::function<void()>;

    void push(const QString& address, Job job);
    // The next job in turn, with its address; nothing when none waits.
    std::optional<std::pair<QString, Job>> takeNext();
    // A job taken from `address` has run (or was dropped): it no longer counts.
    void finished(const QString& address);

    // Jobs queued or running, in all and from one address.
    int count() const;
    int countFrom(const QString& address) const;

private:
    struct Address
    {
        std::deque<Job> waiting;
        int counted = 0; // waiting plus running
    };

    mutable std::mutex m_mutex;
    QHash<QString, Address> m_addresses;
    std::deque<QString> m_turns; // addresses with jobs waiting, the next turn first
    int m_count = 0;
};

} // namespace korvane::server
