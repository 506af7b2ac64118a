#pragma once

#include "net/TimerQueue.h"

#include <QAbstractEventDispatcher>

#include <atomic>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
struct epoll_event;

namespace korvane::server {

// An event dispatcher on Linux's epoll, for the server's thread. Qt's own dispatchers hand the
// kernel every socket on every turn of the event loop (poll), so with 500 sessions each request
// paid for scanning 500 sockets: a third of the server's thread went to it under load, and the
// waiting grew with every idle session. Here the kernel keeps the sockets and reports only the
// ready ones, so a turn costs what it handles. It behaves like Qt's: posted events first, then
// the ready sockets, then the timers due; level-triggered readiness, so a socket whose data
// waits unread is reported again; another thread's posted event wakes the loop through an
// eventfd. A notifier switched on or off is told to the kernel only just before the next wait,
// and only if the descriptor's wish then differs from what the kernel has: a socket that writes
// a reply switches its write notifier on and, having written it all, off again in one call,
// which would otherwise cost two system calls per reply. Install it before the
// QCoreApplication exists (QCoreApplication::setEventDispatcher).
class EpollEventDispatcher : public QAbstractEventDispatcher
{
public:
    explicit EpollEventDispatcher(QObject* parent = nullptr);
    ~EpollEventDispatcher() override;

    // False when the kernel would not give an epoll or an eventfd: use Qt's own dispatcher then.
    bool isValid() const { return m_epoll >= 0 && m_wakeFd >= 0; }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

private:
    // The notifiers of one descriptor, by QSocketNotifier::Type, what they want epoll to watch
    // for and what epoll was last told.
    struct Watch
    {
        QSocketNotifier* notifiers[3] = {nullptr, nullptr, nullptr};
        unsigned events = 0;
        unsigned applied = 0;
        bool always = false;  // a descriptor epoll cannot watch (a plain file): always ready
        bool pending = false; // in m_pending: `events` may differ from `applied`
    };

    void watch(int fd, Watch& entry);
    void applyPending();
    void apply(int fd, Watch& entry);
    int wait(bool sockets, std::chrono::nanoseconds timeout);
    void markReady(const Watch& entry, unsigned events);
    int activateReady();
    void drainWakeUps();

    int m_epoll = -1;
    int m_wakeFd = -1;
    bool m_precise = true; // epoll_pwait2 is there (Linux 5.11 and later)
    std::atomic<bool> m_wokenUp{false};
    std::atomic<bool> m_interrupted{false};
    std::unordered_map<int, Watch> m_watches;
    std::vector<int> m_pending; // descriptors whose wish epoll has not been told yet
    int m_alwaysReady = 0;      // watches with `always` set
    std::unique_ptr<epoll_event[]> m_events;
    std::vector<QSocketNotifier*> m_ready; // to activate this pass; null once unregistered
    TimerQueue m_timers;
};

} // namespace korvane::server
