#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace korvane::server {

class Session;

// How many plan reminders one session is shown: at most `perMinute` in a minute (counted from
// the first of them). Reminders beyond that are not shown one by one but counted, and a moment
// after the last of a burst the session gets one notice that says how many were held back. A
// unit's staff can then not flood everyone online with hundreds of notices a minute.
class ReminderBudget : public QObject
{
public:
    static constexpr int kWindowMs = 60 * 1000;
    static constexpr int kFoldAfterMs = 1000; // a burst ends when no reminder was held for this long

    // `nowMs`: a monotonic clock in milliseconds.
    ReminderBudget(int perMinute, std::function<qint64()> nowMs, QObject* parent = nullptr);

    // True when `session` may be shown one more reminder now; false when it is counted instead.
    bool take(Session* session);

private:
    // Counts kept before stale ones are looked for (the sessions of a full server, and more).
    static constexpr qsizetype kMaxCounts = 4096;

    void foldHeld();
    // Forgets the counts of sessions that are gone, or whose minute has passed with none held.
    void forgetStale(qint64 now);

    struct Count
    {
        QPointer<Session> session;
        qint64 windowStartMs = 0;
        int shown = 0;
        int held = 0;
    };
    const int m_perMinute;
    std::function<qint64()> m_nowMs;
    QHash<Session*, Count> m_counts;
    QTimer m_fold;
};

} // namespace korvane::server
