/*
 * Hands plan items to the delivery callback minute by minute. check() turns the clock into a start
 * of minute, compares it with m_lastMinute and walks every minute from the first one not yet
 * looked at up to now. Each check parses every plan item once and drops the items whose device
 * text matches no device. m_lookedAtLastMinute and m_sentInLastMinute let the current minute be
 * looked at on every tick while each item is delivered at most once for it.
 */
#include "handlers/ScheduleRunner.h"

#include "handlers/PlanSchedule.h"

#include <QHash>
#include <QTimeZone>

namespace korvane::server {
namespace {

// Drops the seconds and milliseconds but keeps the date and time zone, so equal minutes compare
// equal.
QDateTime startOfMinute(const QDateTime& time)
{
    const QTime clock = time.time();
    return QDateTime(time.date(), QTime(clock.hour(), clock.minute()), time.timeZone());
}

} // namespace

ScheduleRunner::ScheduleRunner(const PlanStore& plans, const DeviceStore& devices, Clock clock, Deliver deliver,
                               QObject* parent)
    : QObject(parent), m_plans(plans), m_devices(devices), m_clock(std::move(clock)), m_deliver(std::move(deliver))
{
    m_lastMinute = startOfMinute(m_clock());
    connect(&m_timer, &QTimer::timeout, this, &ScheduleRunner::check);
}

void ScheduleRunner::start(int tickMs)
{
    m_timer.start(tickMs);
}

void ScheduleRunner::check()
{
    const QDateTime now = startOfMinute(m_clock());
    // Nothing is delivered on this tick; minutes looked at later start from the new, earlier
    // minute.
    if (now < m_lastMinute) {
        m_lastMinute = now; // the clock went back: follow it
        m_sentInLastMinute.clear();
        return;
    }
    QDateTime minute = now;
    if (now == m_lastMinute) {
        // While the minute the runner started in lasts, nothing is looked at.
        if (!m_lookedAtLastMinute)
            return;
    } else {
        // Example: last minute 10:00, now 10:03: minutes 10:01 to 10:03. After a five-hour gap
        // with now at 15:00, the start is 14:01, so exactly 60 minutes including now.
        minute = qMax(m_lastMinute.addSecs(60), now.addSecs(-60 * (kMaxCatchUpMinutes - 1)));
        m_lastMinute = now;
        m_lookedAtLastMinute = true;
        m_sentInLastMinute.clear();
    }
    const QList<PlanItem> items = m_plans.all();
    QList<std::pair<PlanItem, PlanSchedule>> schedules;
    // Each device text is looked up once per check, however many items share it.
    QHash<QByteArray, bool> deviceKnown; // device text: whether a device has it
    for (const PlanItem& item : items) {
        const auto schedule = PlanSchedule::parse(item.taskType, item.taskTime);
        if (!schedule)
            continue;
        auto known = deviceKnown.find(item.deviceText);
        if (known == deviceKnown.end())
            known = deviceKnown.insert(item.deviceText, !m_devices.findByText(item.deviceText).isEmpty());
        if (*known)
            schedules.append({item, *schedule});
    }
    for (; minute <= now; minute = minute.addSecs(60)) {
        for (const auto& [item, schedule] : schedules) {
            if (!schedule.firesAt(minute))
                continue;
            // Only the current minute is looked at again on later ticks, so only it needs the
            // record of items already sent.
            if (minute == now) {
                if (m_sentInLastMinute.contains(item.id))
                    continue;
                m_sentInLastMinute.insert(item.id);
            }
            m_deliver(item, minute);
        }
    }
}

} // namespace korvane::server
