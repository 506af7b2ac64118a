#pragma once

#include <QByteArray>

namespace korvane {

// One plan item, as a row of the plan list and a record of "计取" and "计添". All texts are GBK.
// `id` is empty for an item added in the editor and not saved yet; `mark` is empty or "待删除".
struct PlanRow
{
    QByteArray id;
    QByteArray deviceText;
    QByteArray recipients; // user names joined by "|"
    QByteArray taskType;   // "分", "时", "周", "日" or "月"
    QByteArray taskTime;   // the numbers of the time boxes joined by "/"
    QByteArray content;
    QByteArray mark;

    friend bool operator==(const PlanRow&, const PlanRow&) = default;
};

} // namespace korvane
