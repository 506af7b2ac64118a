#include "net/TimerQueue.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <limits>
#include <vector>

namespace korvane::server {

using std::chrono::ceil;
using std::chrono::milliseconds;

void TimerQueue::add(int id, qint64 intervalMs, Qt::TimerType type, QObject* object, Clock::time_point now)
{
    remove(id); // an id is given out again only once its timer is gone; be safe anyway
    Timer timer;
    timer.intervalMs = qMax<qint64>(0, intervalMs);
    timer.type = type;
    timer.object = object;
    timer.due = now + milliseconds(timer.intervalMs);
    m_order.emplace(timer.due, id);
    m_byObject.emplace(object, id);
    m_timers.emplace(id, timer);
}

bool TimerQueue::remove(int id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    m_order.erase({it->second.due, id});
    const auto [first, last] = m_byObject.equal_range(it->second.object);
    for (auto own = first; own != last; ++own) {
        if (own->second == id) {
            m_byObject.erase(own);
            break;
        }
    }
    m_timers.erase(it);
    return true;
}

bool TimerQueue::removeAll(QObject* object)
{
    const auto [first, last] = m_byObject.equal_range(object);
    std::vector<int> ids;
    for (auto it = first; it != last; ++it)
        ids.push_back(it->second);
    for (const int id : ids)
        remove(id);
    return !ids.empty();
}

QList<QAbstractEventDispatcher::TimerInfo> TimerQueue::timersOf(QObject* object) const
{
    QList<QAbstractEventDispatcher::TimerInfo> timers;
    const auto [first, last] = m_byObject.equal_range(object);
    for (auto it = first; it != last; ++it) {
        const Timer& timer = m_timers.at(it->second);
        timers.append({it->second, int(timer.intervalMs), timer.type});
    }
    return timers;
}

int TimerQueue::remainingMs(int id, Clock::time_point now) const
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return -1;
    if (it->second.due <= now)
        return 0;
    return int(ceil<milliseconds>(it->second.due - now).count());
}

TimerQueue::Clock::duration TimerQueue::waitTime(Clock::time_point now) const
{
    if (m_order.empty())
        return Clock::duration(-1);
    return std::max(m_order.begin()->first - now, Clock::duration::zero());
}

int TimerQueue::fire(Clock::time_point now)
{
    // The timers due now, taken before any event is sent: a timer added or moved by an event
    // waits for the next pass, so a zero-interval timer cannot keep this loop going.
    std::vector<int> due;
    for (auto it = m_order.begin(); it != m_order.end() && it->first <= now; ++it)
        due.push_back(it->second);
    int sent = 0;
    for (const int id : due) {
        auto it = m_timers.find(id);
        if (it == m_timers.end() || it->second.firing || it->second.due > now)
            continue;
        Timer& timer = it->second;
        m_order.erase({timer.due, id});
        timer.due += milliseconds(timer.intervalMs);
        if (timer.due < now)
            timer.due = now + milliseconds(timer.intervalMs);
        m_order.emplace(timer.due, id);
        timer.firing = true;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(timer.object, &event);
        ++sent;
        // The event may have removed the timer, or removed it and added another under its id.
        it = m_timers.find(id);
        if (it != m_timers.end())
            it->second.firing = false;
    }
    return sent;
}

} // namespace korvane::server
