#include "plans/PlanTypes.h"

#include "text/Gbk.h"

namespace korvane {
namespace {

constexpr TimeBox kHidden{};

PlanTypeLayout makeLayout(std::array<TimeBox, kTimeBoxCount> boxes, const char16_t* hint, QStringList units = {})
{
    PlanTypeLayout layout{boxes, QString::fromUtf16(hint), std::move(units), 0};
    for (const TimeBox& box : boxes)
        layout.usedBoxes += box.shown ? 1 : 0;
    return layout;
}

} // namespace

QByteArray PlanTypeText(PlanType type)
{
    static const char16_t* const names[kPlanTypeCount] = {u"分", u"时", u"周", u"日", u"月"};
    return gbk::encode(QStringView(names[int(type)]));
}

PlanType PlanTypeAt(int index)
{
    return index >= 0 && index < kPlanTypeCount ? PlanType(index) : PlanType::Hour;
}

const PlanTypeLayout& LayoutFor(PlanType type)
{
    // The hint text keeps its words apart with blanks (9, or 10 between "日" and "时"); the
    // editor shows the unit words each right after its own box, so that no word lies over a box.
    // A minute is 0 to 59: a plan may fire on the hour.
    static const PlanTypeLayout layouts[kPlanTypeCount] = {
        makeLayout({TimeBox{true, 0, 59}, kHidden, kHidden, kHidden},
                   u"任务时间:填写0-59内的数字，建议少用频繁群发消息会被屏蔽"),
        makeLayout({TimeBox{true, 0, 23}, TimeBox{true, 0, 59, TimeFill::Minute}, kHidden, kHidden}, u"时         分",
                   {QStringLiteral(u"时"), QStringLiteral(u"分")}),
        makeLayout({TimeBox{true, 1, 7}, TimeBox{true, 0, 23, TimeFill::Hour}, TimeBox{true, 0, 59, TimeFill::Minute},
                    kHidden},
                   u"周         时         分", {QStringLiteral(u"周"), QStringLiteral(u"时"), QStringLiteral(u"分")}),
        makeLayout({TimeBox{true, 1, 31}, TimeBox{true, 0, 23, TimeFill::Hour}, TimeBox{true, 0, 59, TimeFill::Minute},
                    kHidden},
                   u"日         时         分", {QStringLiteral(u"日"), QStringLiteral(u"时"), QStringLiteral(u"分")}),
        makeLayout({TimeBox{true, 1, 12}, TimeBox{true, 1, 31, TimeFill::Day}, TimeBox{true, 0, 23, TimeFill::Hour},
                    TimeBox{true, 0, 59, TimeFill::Minute}},
                   u"月         日          时         分",
                   {QStringLiteral(u"月"), QStringLiteral(u"日"), QStringLiteral(u"时"), QStringLiteral(u"分")}),
    };
    return layouts[int(type)];
}

QString FillText(TimeFill fill, const QDateTime& now)
{
    switch (fill) {
    case TimeFill::Nothing:
        return {};
    case TimeFill::Day:
        return QString::number(now.date().day());
    case TimeFill::Hour:
        return QString::number(now.time().hour());
    case TimeFill::Minute:
        return QString::number(now.time().minute());
    }
    return {};
}

} // namespace korvane
