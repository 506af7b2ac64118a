/*
 * Declares a WaitTimer backed by a QTimer and the one callback it will call.
 */
#pragma once

#include "net/WaitTimer.h"

#include <QTimer>

namespace korvane {

class QtWaitTimer : public WaitTimer
{
public:
    QtWaitTimer();
    void start(int ms, std::function<void()> done) override;
    void stop() override;

private:
    QTimer m_timer;
    std::function<void()> m_done;
};

} // namespace korvane
