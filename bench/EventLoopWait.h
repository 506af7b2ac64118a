#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Runs the event loop until `done()` is true or `timeoutMs` have passed; false on the timeout.
// The thread sleeps while no event comes (a timer wakes it every 50 ms to look at `done` and the
// clock). processEvents() with a time limit never sleeps: a wait built on it kept a whole core
// busy, and on a machine of two cores the server then waited for a core of its own after every
// wake-up, which the benchmarks measured as the server's latency.
template <typename Done>
bool SpinUntil(Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
