#pragma once

#include "net/Session.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <functional>

namespace korvane::server {

// Runs slow, self-contained work (password hashing) on a small thread pool, then continues on
// the server's thread. The session is paused meanwhile, so its later messages wait their turn
// while other sessions are served. A session that is gone by then is skipped.
class SlowWork : public QObject
{
public:
    explicit SlowWork(QObject* parent = nullptr) : QObject(parent)
    {
        m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    }
    ~SlowWork() override { m_pool.waitForDone(); }

    template <typename Result>
    void run(Session& session, std::function<Result()> work, std::function<void(Session&, Result)> done)
    {
        QPointer<Session> target(&session);
        session.pause();
        m_pool.start([this, target, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            QMetaObject::invokeMethod(
                this,
                [target, result = std::move(result), done = std::move(done)]() mutable {
                    if (!target)
                        return;
                    done(*target, std::move(result));
                    target->resume();
                },
                Qt::QueuedConnection);
        });
    }

private:
    QThreadPool m_pool;
};

} // namespace korvane::server
