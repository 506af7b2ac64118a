/*
 * Implements WaitTimer over one single-shot QTimer that holds a single stored callback.
 */
#include "net/QtWaitTimer.h"

namespace korvane {

QtWaitTimer::QtWaitTimer()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The callback is moved out before the call, so a callback that starts a new wait keeps
        // it.
        auto done = std::move(m_done);
        m_done = nullptr;
        if (done)
            done();
    });
}

void QtWaitTimer::start(int ms, std::function<void()> done)
{
    m_done = std::move(done);
    m_timer.start(ms);
}

void QtWaitTimer::stop()
{
    m_timer.stop();
    m_done = nullptr;
}

} // namespace korvane
