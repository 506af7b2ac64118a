// The range check of a time box and the add action's checks and task time texts.
#include "plans/PlanRules.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// A box's text, its limits, and whether the text falls outside them.
struct RangeCase
{
    const char* text;
    int lower;
    int upper;
    bool refused;
};

class RangeCheck : public testing::TestWithParam<RangeCase>
{};

// On refusal, the fix carries a message naming both limits and the lower limit as replacement
// text.
TEST_P(RangeCheck, OutOfLimitsGivesTheMessageAndTheLowerLimit)
{
    const RangeCase& c = GetParam();
    const auto fix = CheckRange(QString::fromLatin1(c.text), c.lower, c.upper);
    if (!c.refused) {
        EXPECT_FALSE(fix) << c.text;
        return;
    }
    ASSERT_TRUE(fix) << c.text;
    EXPECT_EQ(fix->message, QStringLiteral(u"请输入%1-%2之间的数值").arg(c.lower).arg(c.upper));
    EXPECT_EQ(fix->text, QString::number(c.lower));
}

// "-3" is below 0 and refused, and an eleven-digit number, too large for an int, is still refused
// for 1-12 rather than landing in range.
INSTANTIATE_TEST_SUITE_P(Boxes, RangeCheck,
                         testing::Values(RangeCase{"25", 0, 23, true}, // the hour box under "时"
                                         RangeCase{"23", 0, 23, false},
                                         RangeCase{"", 0, 23, false},   // empty is 0, within 0-23
                                         RangeCase{"", 1, 7, true},     // the weekday box
                                         RangeCase{"0", 1, 31, true},   // a day of 0
                                         RangeCase{"0", 0, 59, false},  // a minute of 0: on the hour
                                         RangeCase{"08", 0, 59, false}, // leading zeros are fine
                                         RangeCase{"-", 0, 23, false},  // no digits: 0
                                         RangeCase{"-3", 0, 23, true}, RangeCase{"60", 0, 59, true},
                                         RangeCase{"99999999999", 1, 12, true}));

TEST(RangeCheck, MessageNamesTheLimits)
{
    EXPECT_EQ(RangeMessage(0, 23), QStringLiteral(u"请输入0-23之间的数值"));
    EXPECT_EQ(RangeMessage(1, 7), QStringLiteral(u"请输入1-7之间的数值"));
}

// Device, recipients and content are fixed. Each of the kTimeBoxCount boxes takes the given text
// or stays empty, with limits from the type's layout, so boxes past the given list are empty.
NewItemInput input(PlanType type, QList<QString> texts)
{
    NewItemInput in;
    in.deviceText = "SB-01";
    in.recipients = u"dept01|unit01"_qs;
    in.content = u"每日点检"_qs;
    in.type = type;
    const PlanTypeLayout& layout = LayoutFor(type);
    for (int i = 0; i < kTimeBoxCount; ++i)
        in.boxes[i] = {i < texts.size() ? texts[i] : QString(), layout.boxes[i].lower, layout.boxes[i].upper};
    return in;
}

struct TimeCase
{
    PlanType type;
    QList<QString> boxes;
    QByteArray text; // empty: refused with "输入不规范请检查"
};

class TaskTimes : public testing::TestWithParam<TimeCase>
{};

// An accepted case must give the boxes joined with '/' as typed, and the type's own text as the
// row's type.
TEST_P(TaskTimes, BoxesOfTheTypeJoinedAsTyped)
{
    const TimeCase& c = GetParam();
    const auto result = CheckNewItem(input(c.type, c.boxes));
    if (c.text.isEmpty()) {
        ASSERT_TRUE(std::holds_alternative<ItemRefused>(result));
        EXPECT_EQ(std::get<ItemRefused>(result).message, u"输入不规范请检查"_qs);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<PlanRow>(result)) << std::get<ItemRefused>(result).message.toStdString();
    const PlanRow& row = std::get<PlanRow>(result);
    EXPECT_EQ(row.taskTime, c.text);
    EXPECT_EQ(row.taskType, PlanTypeText(c.type));
}

// Hour uses two boxes, so "8" and "30" give "8/30" and leading zeros stay, as in "08/05". A
// weekday of 8, a day of 32 or a minute of 60 is refused with the general message.
INSTANTIATE_TEST_SUITE_P(
    Types, TaskTimes,
    testing::Values(TimeCase{PlanType::Month, {u"12"_qs, u"31"_qs, u"23"_qs, u"59"_qs}, "12/31/23/59"},
                    TimeCase{PlanType::Hour, {u"8"_qs, u"30"_qs}, "8/30"},
                    TimeCase{PlanType::Hour, {u"08"_qs, u"05"_qs}, "08/05"},
                    // Boxes the type does not use are left out, whatever they hold.
                    TimeCase{PlanType::Minute, {u"15"_qs, u"99"_qs, u"x"_qs, u"7"_qs}, "15"},
                    TimeCase{PlanType::Week, {u"7"_qs, u"0"_qs, u"1"_qs, u"99"_qs}, "7/0/1"},
                    TimeCase{PlanType::Day, {u"31"_qs, u"23"_qs, u"59"_qs}, "31/23/59"},
                    // An empty box counts as 0: within an hour's limits it is written as 0.
                    TimeCase{PlanType::Week, {u"1"_qs, QString(), u"30"_qs}, "1/0/30"},
                    TimeCase{PlanType::Hour, {u"8"_qs, QString()}, "8/0"}, // on the hour
                    TimeCase{PlanType::Minute, {u"0"_qs}, "0"},
                    TimeCase{PlanType::Hour, {u"24"_qs, u"30"_qs}, {}},
                    TimeCase{PlanType::Week, {u"8"_qs, u"1"_qs, u"30"_qs}, {}},
                    TimeCase{PlanType::Month, {u"12"_qs, u"32"_qs, u"1"_qs, u"1"_qs}, {}},
                    TimeCase{PlanType::Month, {u"12"_qs, u"31"_qs, u"1"_qs, u"60"_qs}, {}},
                    // Signs never make a number the server reads.
                    TimeCase{PlanType::Week, {u"1"_qs, u"-0"_qs, u"30"_qs}, {}},
                    TimeCase{PlanType::Hour, {u"8"_qs, u"30-"_qs}, {}}));

// Each case fills one more field, so the message shows the order: recipients, content, time, then
// range. The empty first box is refused as missing time, though an empty later box counts as 0 in
// the TaskTimes cases, and the 99 in the minute box fails only once everything before it passes.
TEST(AddItem, ChecksRunInOrder)
{
    struct
    {
        QString recipients;
        QString content;
        QString first;
        QString second;
        const char16_t* message;
    } cases[] = {
        {QString(), QString(), QString(), u"99"_qs, u"通知人员不能为空"},
        {u"a"_qs, QString(), QString(), u"99"_qs, u"消息内容不能为空"},
        {u"a"_qs, u"m"_qs, QString(), u"99"_qs, u"任务时间不能为空"},
        {u"a"_qs, u"m"_qs, u"1"_qs, u"99"_qs, u"输入不规范请检查"},
    };
    for (const auto& c : cases) {
        NewItemInput in = input(PlanType::Hour, {c.first, c.second});
        in.recipients = c.recipients;
        in.content = c.content;
        const auto result = CheckNewItem(in);
        ASSERT_TRUE(std::holds_alternative<ItemRefused>(result));
        EXPECT_EQ(std::get<ItemRefused>(result).message, QString::fromUtf16(c.message));
    }
}

TEST(AddItem, TheRowCarriesTheBoxesWithoutIdOrMark)
{
    // A new row has an empty id and an empty mark; Day's type text is 日, and the three boxes give
    // "1/9/45".
    const auto result = CheckNewItem(input(PlanType::Day, {u"1"_qs, u"9"_qs, u"45"_qs}));
    ASSERT_TRUE(std::holds_alternative<PlanRow>(result));
    EXPECT_EQ(std::get<PlanRow>(result),
              (PlanRow{{}, "SB-01", "dept01|unit01", g(u"日"), "1/9/45", g(u"每日点检"), {}}));
}

// A Month date no year has, such as 2/30 or 4/31, is refused with the month and day named. 2/29,
// even written 02, is added with a note, and Day values 29 to 31 are added with a note for shorter
// months.
TEST(AddItem, AYearlyDateMustHappenAndADaySomeMonthsLackIsNoted)
{
    struct
    {
        PlanType type;
        QList<QString> boxes;
        const char16_t* refusal; // nullptr: added
        const char16_t* note;    // nullptr: no note
    } cases[] = {
        {PlanType::Month, {u"2"_qs, u"30"_qs, u"8"_qs, u"0"_qs}, u"2月没有30日,请检查", nullptr},
        {PlanType::Month, {u"4"_qs, u"31"_qs, u"8"_qs, u"0"_qs}, u"4月没有31日,请检查", nullptr},
        {PlanType::Month, {u"02"_qs, u"29"_qs, u"8"_qs, u"0"_qs}, nullptr, u"不是闰年时在2月28日提醒"},
        {PlanType::Month, {u"12"_qs, u"31"_qs, u"8"_qs, u"0"_qs}, nullptr, nullptr},
        {PlanType::Day, {u"31"_qs, u"8"_qs, u"0"_qs}, nullptr, u"没有31日的月份在该月最后一天提醒"},
        {PlanType::Day, {u"29"_qs, u"8"_qs, u"0"_qs}, nullptr, u"没有29日的月份在该月最后一天提醒"},
        {PlanType::Day, {u"28"_qs, u"8"_qs, u"0"_qs}, nullptr, nullptr},
        // The weekday box holds 1 to 7: no day of a month is meant.
        {PlanType::Week, {u"7"_qs, u"8"_qs, u"0"_qs}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const NewItemInput in = input(c.type, c.boxes);
        const auto result = CheckNewItem(in);
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<ItemRefused>(result)) << c.boxes.join(u'/').toStdString();
            EXPECT_EQ(std::get<ItemRefused>(result).message, QString::fromUtf16(c.refusal));
            continue;
        }
        EXPECT_TRUE(std::holds_alternative<PlanRow>(result)) << c.boxes.join(u'/').toStdString();
        // The note is read from the same input after CheckNewItem accepted it; a null note in the
        // table means none is expected.
        EXPECT_EQ(LastDayNote(in), c.note ? std::optional(QString::fromUtf16(c.note)) : std::nullopt)
            << c.boxes.join(u'/').toStdString();
    }
}

TEST(AddItem, TheLimitsAreTheBoxesOwn)
{
    // The check reads the limits the boxes have, not the type's table.
    NewItemInput in = input(PlanType::Hour, {u"5"_qs, u"30"_qs});
    // 5 exceeds the lowered limit of 4, though the Hour layout's 0-23 would allow it.
    in.boxes[0].upper = 4;
    EXPECT_TRUE(std::holds_alternative<ItemRefused>(CheckNewItem(in)));
}

} // namespace
