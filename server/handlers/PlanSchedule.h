#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>

#include <optional>

namespace korvane::server {

// When a plan item fires. Each task type gives the point in the next larger period at which
// the item fires, in the server's local time:
//   分 N            every hour at minute N
//   时 H/M          every day at H:M
//   周 W/H/M        every week on weekday W (1 Monday .. 7 Sunday) at H:M
//   日 D/H/M        every month on day D at H:M (on its last day in a month without that day)
//   月 Mo/D/H/M     every year on month Mo, day D, at H:M (29 February: on the 28th in other years)
struct PlanSchedule
{
    enum class Type {
        Minute,
        Hour,
        Week,
        Day,
        Month
    };
    Type type = Type::Minute;
    QList<int> numbers; // in the order of the task time text

    // Parses a task type and task time (GBK). Every number must be plain decimal digits
    // (leading zeros allowed) within its range: minute 0-59, hour 0-23, weekday 1-7,
    // day 1-31, month 1-12, and a yearly date must happen (not 30 February). Returns nullopt
    // otherwise.
    static std::optional<PlanSchedule> parse(QByteArrayView taskType, QByteArrayView taskTime);

    // Whether the item fires in the minute that `time` lies in.
    bool firesAt(const QDateTime& time) const;
};

} // namespace korvane::server
