#pragma once

#include <QAbstractEventDispatcher>
#include <QList>

#include <chrono>
#include <set>
#include <unordered_map>
#include <utility>

class QObject;

namespace korvane::server {

// The timers of one event loop, kept in the order they fall due, so that finding the next one
// and the ones due now costs no more with a thousand timers than with one. Each timer is due
// again one interval after it was due; one that fell behind by more than an interval is due an
// interval from now, so a loop that was busy does not fire it several times in a row. Every
// timer is kept to the nanosecond of its due time, whatever its Qt::TimerType asks for: being
// more exact than asked is allowed.
class TimerQueue
{
public:
    using Clock = std::chrono::steady_clock;

    void add(int id, qint64 intervalMs, Qt::TimerType type, QObject* object, Clock::time_point now);
    bool remove(int id);
    bool removeAll(QObject* object);
    QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject* object) const;

    // Milliseconds until `id` is due (0 when it is), -1 for a timer that is not here.
    int remainingMs(int id, Clock::time_point now) const;
    // The time until the next timer is due (zero when one is), negative without timers.
    Clock::duration waitTime(Clock::time_point now) const;

    // Sends a QTimerEvent for each timer due at `now`, once each; returns how many it sent. A
    // timer removed by an earlier one's event is not sent, nor is one whose event is still being
    // handled further up the stack (a nested event loop).
    int fire(Clock::time_point now);

private:
    struct Timer
    {
        qint64 intervalMs = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject* object = nullptr;
        Clock::time_point due;
        bool firing = false;
    };

    std::unordered_map<int, Timer> m_timers;
    std::set<std::pair<Clock::time_point, int>> m_order; // (due, id)
    std::unordered_multimap<QObject*, int> m_byObject;
};

} // namespace korvane::server
