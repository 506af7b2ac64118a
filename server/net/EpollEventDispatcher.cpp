#include "net/EpollEventDispatcher.h"

#include "net/NetworkLog.h"
#include "net/TurnTrace.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace korvane::server {
namespace {

constexpr int kMaxEventsPerWait = 256; // more ready sockets wait for the next turn

// What wakes each kind of notifier, as Qt's poll dispatcher has it: a hang-up or an error wakes
// them all, so that the socket reads or writes and learns of it.
constexpr unsigned kWakes[3] = {
    EPOLLIN | EPOLLHUP | EPOLLERR,  // QSocketNotifier::Read
    EPOLLOUT | EPOLLHUP | EPOLLERR, // QSocketNotifier::Write
    EPOLLPRI | EPOLLHUP | EPOLLERR, // QSocketNotifier::Exception
};
constexpr unsigned kWatches[3] = {EPOLLIN, EPOLLOUT, EPOLLPRI};

} // namespace

EpollEventDispatcher::EpollEventDispatcher(QObject* parent)
    : QAbstractEventDispatcher(parent), m_events(std::make_unique<epoll_event[]>(kMaxEventsPerWait))
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wakeFd < 0) {
        qCWarning(lcNetwork) << "no epoll:" << std::strerror(errno);
        return;
    }
    epoll_event wake = {};
    wake.events = EPOLLIN;
    wake.data.fd = m_wakeFd;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &wake) != 0) {
        qCWarning(lcNetwork) << "no epoll:" << std::strerror(errno);
        ::close(m_wakeFd);
        m_wakeFd = -1;
    }
}

EpollEventDispatcher::~EpollEventDispatcher()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    const bool tracing = lcTurns().isDebugEnabled();
    const qint64 began = tracing ? MonotonicNs() : 0;
    m_interrupted.store(false);
    emit awake();
    QCoreApplication::sendPostedEvents();

    const bool timers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool sockets = !(flags & QEventLoop::ExcludeSocketNotifiers);
    const bool mayWait = (flags & QEventLoop::WaitForMoreEvents) && !m_interrupted.load();
    if (mayWait)
        emit aboutToBlock();
    if (m_interrupted.load())
        return false;

    applyPending();
    std::chrono::nanoseconds timeout{0};
    if (mayWait && !(sockets && m_alwaysReady > 0))
        timeout = timers ? m_timers.waitTime(TimerQueue::Clock::now()) : std::chrono::nanoseconds(-1);
    const qint64 waiting = tracing ? MonotonicNs() : 0;
    int handled = wait(sockets, timeout);
    const qint64 woke = tracing ? MonotonicNs() : 0;
    if (sockets)
        handled += activateReady();
    if (timers)
        handled += m_timers.fire(TimerQueue::Clock::now());
    if (tracing && handled > 0) {
        qCDebug(lcTurns).noquote().nospace() << "turn " << began << ' ' << waiting - began << ' ' << woke - waiting
                                             << ' ' << MonotonicNs() - woke << ' ' << handled;
    }
    return handled > 0;
}

// Waits up to `timeout` (negative: without end) for a ready socket or a wake-up, and queues the
// notifiers of the ready sockets. Returns the wake-ups it took (0 or 1). The timeout is kept to
// the nanosecond, as a precise timer asks: rounded to whole milliseconds, the timers of many
// objects due within one millisecond would all fire at its end, together.
int EpollEventDispatcher::wait(bool sockets, std::chrono::nanoseconds timeout)
{
    timespec limit = {};
    if (timeout.count() > 0) {
        limit.tv_sec = time_t(timeout.count() / 1000000000);
        limit.tv_nsec = long(timeout.count() % 1000000000);
    }
    const timespec* until = timeout.count() < 0 ? nullptr : &limit;
    if (!sockets) {
        pollfd wake = {m_wakeFd, POLLIN, 0};
        if (::ppoll(&wake, 1, until, nullptr) <= 0)
            return 0; // a signal (EINTR) ends the wait too: the loop comes back
        drainWakeUps();
        return 1;
    }
    int count = m_precise ? ::epoll_pwait2(m_epoll, m_events.get(), kMaxEventsPerWait, until, nullptr) : -1;
    if (count < 0 && m_precise && errno == ENOSYS)
        m_precise = false; // a kernel before 5.11
    if (!m_precise) {
        const auto ms = timeout.count() < 0
                            ? -1
                            : int(std::min<qint64>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count(),
                                                   std::numeric_limits<int>::max()));
        count = ::epoll_wait(m_epoll, m_events.get(), kMaxEventsPerWait, ms);
    }
    if (count < 0) {
        if (errno != EINTR)
            qCWarning(lcNetwork) << "epoll_wait:" << std::strerror(errno);
        return 0;
    }
    int wakeUps = 0;
    for (int i = 0; i < count; ++i) {
        const epoll_event& event = m_events[i];
        if (event.data.fd == m_wakeFd) {
            drainWakeUps();
            wakeUps = 1;
            continue;
        }
        const auto it = m_watches.find(event.data.fd);
        if (it != m_watches.end())
            markReady(it->second, event.events);
    }
    if (m_alwaysReady > 0) {
        for (const auto& [fd, entry] : m_watches) {
            if (entry.always)
                markReady(entry, EPOLLIN | EPOLLOUT);
        }
    }
    return wakeUps;
}

void EpollEventDispatcher::markReady(const Watch& entry, unsigned events)
{
    for (int type = 0; type < 3; ++type) {
        if (entry.notifiers[type] && (events & kWakes[type]))
            m_ready.push_back(entry.notifiers[type]);
    }
}

// Sends each queued notifier its activation. A notifier unregistered meanwhile (its socket
// closed by an earlier one's handler) has been nulled out and is skipped; a nested event loop in
// a handler activates the rest itself and empties the queue.
int EpollEventDispatcher::activateReady()
{
    int activated = 0;
    for (std::size_t i = 0; i < m_ready.size(); ++i) {
        QSocketNotifier* notifier = std::exchange(m_ready[i], nullptr);
        if (!notifier)
            continue;
        QEvent event(QEvent::SockAct);
        QCoreApplication::sendEvent(notifier, &event);
        ++activated;
    }
    m_ready.clear();
    return activated;
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier* notifier)
{
    const int fd = int(notifier->socket());
    const int type = int(notifier->type());
    if (fd < 0 || type < 0 || type > 2)
        return;
    Watch& entry = m_watches[fd];
    if (entry.notifiers[type] && entry.notifiers[type] != notifier)
        qCWarning(lcNetwork) << "a second notifier of the same kind for socket" << fd << "replaces the first";
    entry.notifiers[type] = notifier;
    watch(fd, entry);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier* notifier)
{
    for (QSocketNotifier*& ready : m_ready) {
        if (ready == notifier)
            ready = nullptr;
    }
    const int fd = int(notifier->socket());
    const int type = int(notifier->type());
    const auto it = m_watches.find(fd);
    if (it == m_watches.end() || type < 0 || type > 2 || it->second.notifiers[type] != notifier)
        return;
    it->second.notifiers[type] = nullptr;
    watch(fd, it->second);
}

// Notes what `entry` now wants of `fd`. An entry that wants nothing goes at once, and so does
// its registration in epoll: its descriptor is about to be closed, and a new one of the same
// number must not find the old registration's mask taken for its own. Other changes wait for
// applyPending().
void EpollEventDispatcher::watch(int fd, Watch& entry)
{
    unsigned events = 0;
    for (int type = 0; type < 3; ++type) {
        if (entry.notifiers[type])
            events |= kWatches[type];
    }
    entry.events = events;
    if (events == 0) {
        if (entry.always)
            --m_alwaysReady;
        else if (entry.applied != 0)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr); // fails harmlessly if fd is closed
        m_watches.erase(fd); // a stale place in m_pending finds no entry, or a new one it may apply
        return;
    }
    if (entry.always || entry.pending)
        return;
    entry.pending = true;
    m_pending.push_back(fd);
}

// Tells epoll the wishes that changed since the last wait, those that still differ from what
// it was last told.
void EpollEventDispatcher::applyPending()
{
    for (const int fd : m_pending) {
        const auto it = m_watches.find(fd);
        if (it != m_watches.end() && it->second.pending)
            apply(fd, it->second);
    }
    m_pending.clear();
}

void EpollEventDispatcher::apply(int fd, Watch& entry)
{
    entry.pending = false;
    if (entry.always || entry.events == entry.applied)
        return;
    epoll_event event = {};
    event.events = entry.events;
    event.data.fd = fd;
    // The kernel may already know a descriptor that is new here (it was closed and opened again
    // before its notifiers went), or no longer know one that is old here (closed meanwhile):
    // either way, the other operation does it.
    const int first = entry.applied == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    const bool told =
        ::epoll_ctl(m_epoll, first, fd, &event) == 0
        || (first == EPOLL_CTL_ADD && errno == EEXIST && ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event) == 0)
        || (first == EPOLL_CTL_MOD && errno == ENOENT && ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0);
    if (told) {
        entry.applied = entry.events;
        return;
    }
    if (errno == EPERM) {
        // A plain file: poll calls it always ready, and so do we.
        entry.always = true;
        ++m_alwaysReady;
        return;
    }
    qCWarning(lcNetwork) << "cannot watch socket" << fd << ":" << std::strerror(errno);
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object)
{
    m_timers.add(timerId, interval, timerType, object, TimerQueue::Clock::now());
}

bool EpollEventDispatcher::unregisterTimer(int timerId)
{
    return m_timers.remove(timerId);
}

bool EpollEventDispatcher::unregisterTimers(QObject* object)
{
    return m_timers.removeAll(object);
}

QList<QAbstractEventDispatcher::TimerInfo> EpollEventDispatcher::registeredTimers(QObject* object) const
{
    return m_timers.timersOf(object);
}

int EpollEventDispatcher::remainingTime(int timerId)
{
    return m_timers.remainingMs(timerId, TimerQueue::Clock::now());
}

// Any thread. One write until the loop has taken it: the eventfd stays readable, which is all
// the loop needs to know.
void EpollEventDispatcher::wakeUp()
{
    if (!m_wokenUp.exchange(true))
        ::eventfd_write(m_wakeFd, 1);
}

void EpollEventDispatcher::interrupt()
{
    m_interrupted.store(true);
    wakeUp();
}

// The flag is cleared after the eventfd is read: a wake-up between the two finds the flag still
// set and writes nothing, but its event is already posted, and the next turn sends posted events
// before it waits.
void EpollEventDispatcher::drainWakeUps()
{
    eventfd_t value = 0;
    ::eventfd_read(m_wakeFd, &value);
    m_wokenUp.store(false);
}

} // namespace korvane::server
