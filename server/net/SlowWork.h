#pragma once

#include "net/NetworkLog.h"
#include "net/Session.h"
#include "net/SessionWork.h"
#include "net/TurnQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace korvane::server {

// Runs slow, self-contained work (password hashing) on a small thread pool, then continues on
// the server's thread. The session is paused meanwhile, so its later messages wait their turn
// while other sessions are served. Work waits for a free thread in turns by the address of its
// session (TurnQueue), so one machine's flood of logins delays another machine's login by at
// most one check. When its connection has closed by the time its turn comes it is dropped
// without running, so connect-send-close rounds cannot make honest logins wait behind hashes
// nobody will read. A session that is gone when the work is done is skipped.
class SlowWork : public QObject
{
public:
    explicit SlowWork(QObject* parent = nullptr) : QObject(parent)
    {
        m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    }
    ~SlowWork() override { m_pool.waitForDone(); }

    // Work queued or running, in all and for sessions from `address`.
    int waiting() const { return m_queue.count(); }
    int waitingFrom(const QString& address) const { return m_queue.countFrom(address); }

    // `ahead`: the work goes before all work queued without it (see TurnQueue).
    template <typename Result>
    void run(Session& session, std::function<Result()> work, std::function<void(Session&, Result)> done,
             bool ahead = false)
    {
        QPointer<Session> target(&session);
        session.pause();
        auto open = std::make_shared<std::atomic_bool>(true);
        connect(&session, &Session::closed, this, [open] { *open = false; });
        const QString address = session.address();
        Job job = [this, address, target, open, work = std::move(work), done = std::move(done)]() mutable {
            if (!*open) {
                m_queue.finished(address);
                m_dropped.fetch_add(1);
                QMetaObject::invokeMethod(
                    this, [this] { logDropped(); }, Qt::QueuedConnection);
                return;
            }
            Result result = work();
            // The work stops counting before its answer can reach the client: a client that
            // logs in again as soon as it is answered must not find its own check still queued.
            m_queue.finished(address);
            PostSessionWork(this, target, std::move(result), std::move(done));
        };
        m_queue.push(address, std::move(job), ahead);
        // One pool task per job: each runs whichever job's turn it is when a thread is free.
        m_pool.start([this] {
            if (auto next = m_queue.takeNext())
                next->second(); // the job says when it is finished
        });
    }

private:
    using Job = TurnQueue::Job;

    // Logged once for each run of dropped work, not once per item.
    void logDropped()
    {
        const int dropped = m_dropped.exchange(0);
        if (dropped > 0)
            qCInfo(lcNetwork) << "dropped" << dropped << "password checks of closed connections";
    }

    TurnQueue m_queue;
    QThreadPool m_pool;
    std::atomic_int m_dropped{0};
};

} // namespace korvane::server
