#pragma once

#include "plans/PlanRow.h"
#include "plans/PlanTypes.h"

#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace korvane {

// "请输入L-U之间的数值".
QString RangeMessage(int lower, int upper);

// A time box whose value left its limits: the message to show, then the box's new text.
struct RangeFix
{
    QString message;
    QString text;
    friend bool operator==(const RangeFix&, const RangeFix&) = default;
};

// The range check run on every change of a time box's text. The text is read as an integer
// (empty counts as 0); a value outside [lower, upper] is replaced by the lower limit.
std::optional<RangeFix> CheckRange(const QString& text, int lower, int upper);

// A time box as the add action sees it: its text and its current limits.
struct TimeBoxInput
{
    QString text;
    int lower = 0;
    int upper = 0;
};

// The editor's input boxes when an item is added.
struct NewItemInput
{
    QByteArray deviceText; // GBK
    QString recipients;
    QString content;
    PlanType type = PlanType::Hour;
    std::array<TimeBoxInput, kTimeBoxCount> boxes;
};

// An item the add action refuses: the message to show with a stop icon.
struct ItemRefused
{
    QString message;
    friend bool operator==(const ItemRefused&, const ItemRefused&) = default;
};

// The add action's checks, in order: recipients, content, the first time box, then every box of
// the type holding a number within its limits, then a date that can happen (a yearly item on
// 30 February never fires). A box counts as a number when it is empty (0) or holds only digits:
// the server reads each number of a task time as plain digits, so a sign would make an item that
// every save is refused for. The row has an empty ID and no mark.
std::variant<ItemRefused, PlanRow> CheckNewItem(const NewItemInput& input);

// The numbers of the boxes joined by "/", as typed; an empty box, which counts as 0, is
// written as 0.
QByteArray TaskTimeText(const QList<QString>& boxTexts);

// A day that some month lacks: a monthly item (日) for day 29 to 31, or a yearly one (月) for
// 29 February, fires on the last day of a month without it. The note to show the user, or
// nothing when the day is in every such month.
std::optional<QString> LastDayNote(const NewItemInput& input);

} // namespace korvane
