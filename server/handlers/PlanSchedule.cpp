/*
 * Turns a plan item's task type and slash-separated task time into a schedule, and decides whether
 * a given minute fires it. Each type name maps to a list of inclusive ranges, one per piece of the
 * time, checked in order. Parse gives nothing for an unknown type, a wrong number of pieces, a
 * trailing slash, a piece that is not plain digits, a value out of range or a yearly date that no
 * year has. firesAt then compares the minute's fields with the numbers parse kept.
 */
#include "handlers/PlanSchedule.h"

#include "text/Gbk.h"
#include "text/SplitText.h"

#include <QByteArray>

namespace korvane::server {
namespace {

// One rule per task type: the type's name, the type, and the range of each piece of the time in
// order.
struct TypeRule
{
    const char16_t* name;
    PlanSchedule::Type type;
    QList<std::pair<int, int>> ranges;
};

const QList<TypeRule>& rules()
{
    static const std::pair<int, int> minute{0, 59}, hour{0, 23}, weekday{1, 7}, day{1, 31}, month{1, 12};
    static const QList<TypeRule> rules = {
        {u"分", PlanSchedule::Type::Minute, {minute}},
        {u"时", PlanSchedule::Type::Hour, {hour, minute}},
        {u"周", PlanSchedule::Type::Week, {weekday, hour, minute}},
        {u"日", PlanSchedule::Type::Day, {day, hour, minute}},
        {u"月", PlanSchedule::Type::Month, {month, day, hour, minute}},
    };
    return rules;
}

// Accepts only one to four ASCII digits, so no sign, space or overflow: "07" gives 7, while
// "12345" and "-1" give nothing.
std::optional<int> plainNumber(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<PlanSchedule> PlanSchedule::parse(QByteArrayView taskType, QByteArrayView taskTime)
{
    for (const TypeRule& rule : rules()) {
        if (taskType != QByteArrayView(gbk::encode(rule.name)))
            continue;
        // A trailing "/" would be dropped by the split, but "8/" is not a time.
        const QList<QByteArrayView> pieces = SplitText(taskTime, "/");
        // For example, type "时" with "8/30" splits into two pieces for two ranges and yields Hour
        // with numbers 8 and 30.
        if (pieces.size() != rule.ranges.size() || taskTime.endsWith('/'))
            return std::nullopt;
        PlanSchedule schedule{rule.type, {}};
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const auto value = plainNumber(pieces[i]);
            if (!value || *value < rule.ranges[i].first || *value > rule.ranges[i].second)
                return std::nullopt;
            schedule.numbers.append(*value);
        }
        // A yearly date must happen: 29 February does (in leap years), 30 February never.
        if (schedule.type == Type::Month && schedule.numbers[1] > QDate(2024, schedule.numbers[0], 1).daysInMonth())
            return std::nullopt;
        return schedule;
    }
    return std::nullopt;
}

bool PlanSchedule::firesAt(const QDateTime& time) const
{
    const QDate date = time.date();
    const QTime clock = time.time();
    const int minute = clock.minute();
    const int hour = clock.hour();
    const QList<int>& n = numbers;
    // Parse gives numbers exactly one entry per range of its type, so each index used below
    // exists.
    switch (type) {
    case Type::Minute:
        return minute == n[0];
    case Type::Hour:
        return hour == n[0] && minute == n[1];
    case Type::Week:
        // Qt counts dayOfWeek from 1 for Monday to 7 for Sunday, the same range parse accepts.
        return date.dayOfWeek() == n[0] && hour == n[1] && minute == n[2];
    // A day that the month lacks (the 31st in April, 29 February in another year) is the
    // month's last day.
    case Type::Day:
        // For example, a day of 31 in April, which has 30 days, fires on the 30th.
        return date.day() == qMin(n[0], date.daysInMonth()) && hour == n[1] && minute == n[2];
    case Type::Month:
        return date.month() == n[0] && date.day() == qMin(n[1], date.daysInMonth()) && hour == n[2]
               && minute == n[3];
    }
    return false;
}

} // namespace korvane::server
