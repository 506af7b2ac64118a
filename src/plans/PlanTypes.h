#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

namespace korvane {

// The task types in the order of the editor's type list.
enum class PlanType {
    Minute,
    Hour,
    Week,
    Day,
    Month
};

inline constexpr int kPlanTypeCount = 5;
inline constexpr int kTimeBoxCount = 4;

// What the current time fills a time box with when the type is chosen.
enum class TimeFill {
    Nothing,
    Day,
    Hour,
    Minute
};

// One time box of a type: whether it is shown, its limits and what fills it.
struct TimeBox
{
    bool shown = false;
    int lower = 0;
    int upper = 0;
    TimeFill fill = TimeFill::Nothing;

    friend bool operator==(const TimeBox&, const TimeBox&) = default;
};

// How the editor looks for a task type: its four time boxes, in order, and the hint beside them:
// the unit word of each shown box ("时", "分", ...), or for the type "分" a sentence of advice.
struct PlanTypeLayout
{
    std::array<TimeBox, kTimeBoxCount> boxes;
    QString hint;
    // The unit word after each shown box, in order; empty when the hint is a sentence.
    QStringList units;
    // The boxes that make up the task time text: the first `usedBoxes` ones.
    int usedBoxes = 0;
};

// The type's text as shown in the list and sent to the server (GBK).
QByteArray PlanTypeText(PlanType type);
// The type of a list index, 0 to 4.
PlanType PlanTypeAt(int index);
const PlanTypeLayout& LayoutFor(PlanType type);

// The text the current time puts into a box filled with `fill`; empty for TimeFill::Nothing.
QString FillText(TimeFill fill, const QDateTime& now);

} // namespace korvane
