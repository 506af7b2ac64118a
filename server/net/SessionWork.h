#pragma once

#include "net/Session.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace korvane::server {

// Work done for a session away from its turn (on another thread, or later) pauses the session,
// so that its later messages keep their order; these finish it on the server's thread.

// Hands `result` to `done` and resumes the session, unless the session is gone by now.
template <typename Result>
void FinishSessionWork(const QPointer<Session>& target, Result result,
                       const std::function<void(Session&, Result)>& done)
{
    if (!target)
        return;
    done(*target, std::move(result));
    target->resume();
}

// The same, posted to the thread of `context` (the server's), from the thread that did the work.
template <typename Result>
void PostSessionWork(QObject* context, QPointer<Session> target, Result result,
                     std::function<void(Session&, Result)> done)
{
    QMetaObject::invokeMethod(
        context,
        [target = std::move(target), result = std::move(result), done = std::move(done)]() mutable {
            FinishSessionWork(target, std::move(result), done);
        },
        Qt::QueuedConnection);
}

} // namespace korvane::server
