/*
 * Limits how many plan reminders each session is shown. take() keeps one count per session
 * pointer, made of a window start, a shown count and a held count, and each held reminder restarts
 * a single-shot timer. When that timer fires, foldHeld() sends every live session with held
 * reminders one summary notice and clears its held count.
 */
#include "handlers/ReminderBudget.h"

#include "handlers/HandlerLog.h"
#include "net/Session.h"

namespace korvane::server {

ReminderBudget::ReminderBudget(int perMinute, std::function<qint64()> nowMs, QObject* parent)
    : QObject(parent), m_perMinute(perMinute), m_nowMs(std::move(nowMs))
{
    m_fold.setSingleShot(true);
    connect(&m_fold, &QTimer::timeout, this, &ReminderBudget::foldHeld);
}

bool ReminderBudget::take(Session* session)
{
    const qint64 now = m_nowMs();
    // The hash is swept only when it has reached kMaxCounts and a new session arrives, so counts
    // of sessions that are gone do not pile up.
    if (m_counts.size() >= kMaxCounts && !m_counts.contains(session))
        forgetStale(now);
    Count& count = m_counts[session];
    if (!count.session)
        count = Count{session, now, 0, 0}; // new, or a session that is gone left its place here
    // A window restarts only when nothing is held, so a burst is summed up in its notice before
    // any more reminders are shown.
    if (now - count.windowStartMs >= kWindowMs && count.held == 0) {
        count.windowStartMs = now;
        count.shown = 0;
    }
    if (count.shown < m_perMinute) {
        ++count.shown;
        return true;
    }
    ++count.held;
    // Restarting the timer on every held reminder makes the fold happen kFoldAfterMs after the
    // last one of the burst.
    m_fold.start(kFoldAfterMs);
    return false;
}

void ReminderBudget::forgetStale(qint64 now)
{
    m_counts.removeIf([now](const auto& entry) {
        const Count& count = entry.value();
        return !count.session || (count.held == 0 && now - count.windowStartMs >= kWindowMs);
    });
}

void ReminderBudget::foldHeld()
{
    for (Count& count : m_counts) {
        if (count.held == 0 || !count.session)
            continue;
        qCInfo(lcHandlers) << count.session->peer() << "held back" << count.held << "reminders";
        count.session->notice(
            NoticeIcon::Information,
            QStringLiteral("另有%1条计划提醒未逐条显示(每分钟最多显示%2条)").arg(count.held).arg(m_perMinute));
        count.held = 0;
    }
    // The fold has just cleared every held count, so counts whose minute has passed can now be
    // dropped.
    forgetStale(m_nowMs());
}

} // namespace korvane::server
