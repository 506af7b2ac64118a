#pragma once

#include "store/DeviceStore.h"
#include "store/PlanStore.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

namespace korvane::server {

// Sends plan items when their time comes. At every tick it looks at each whole minute that
// began since the last tick (at most an hour back, so a suspended machine does not flood its
// users) and hands every item that fires in that minute to `deliver`. The current minute is
// looked at again at every tick within it, so that an item saved in the very minute it is due
// still fires; an item is sent once for a minute. The minute in which the runner starts is not
// looked at. An item whose device text names no device any more (the device was deleted) does
// not fire. The clock is injectable, so tests need no real time.
class ScheduleRunner : public QObject
{
public:
    using Clock = std::function<QDateTime()>;
    using Deliver = std::function<void(const PlanItem& item, const QDateTime& minute)>;

    ScheduleRunner(const PlanStore& plans, const DeviceStore& devices, Clock clock, Deliver deliver,
                   QObject* parent = nullptr);

    // Starts the timer.
    void start(int tickMs);

    // Looks at the minutes since the last check (the timer calls this).
    void check();

    static constexpr int kMaxCatchUpMinutes = 60;

private:
    const PlanStore& m_plans;
    const DeviceStore& m_devices;
    Clock m_clock;
    Deliver m_deliver;
    QTimer m_timer;
    QDateTime m_lastMinute;
    bool m_lookedAtLastMinute = false; // the runner's first minute is not looked at
    QSet<qint64> m_sentInLastMinute;   // the items sent for m_lastMinute
};

} // namespace korvane::server
