// The type switch's rows: limits, shown boxes, what the current time fills in, hint texts and
// the unit word after each box.
#include "plans/PlanTypes.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// One row of the expected layout table: the type, its display name, all four time boxes, the hint
// line, the unit words shown after the boxes and how many boxes are in use.
struct TypeCase
{
    PlanType type;
    const char16_t* name;
    std::array<TimeBox, kTimeBoxCount> boxes;
    const char16_t* hint;
    QStringList units;
    int usedBoxes;
};

// A default-built box stands for a hidden one, so the hidden slots of the table compare against
// it.
constexpr TimeBox kHidden{};

class PlanTypeRows : public testing::TestWithParam<TypeCase>
{};

TEST_P(PlanTypeRows, LimitsBoxesAndHint)
{
    const TypeCase& c = GetParam();
    // LayoutFor returns a reference to the type's fixed layout, which every field below is checked
    // against.
    const PlanTypeLayout& layout = LayoutFor(c.type);
    EXPECT_EQ(PlanTypeText(c.type), g(c.name));
    // Every slot is compared, hidden ones included, so a box shown by mistake fails with its
    // index.
    for (int i = 0; i < kTimeBoxCount; ++i)
        EXPECT_EQ(layout.boxes[i], c.boxes[i]) << "box " << i;
    EXPECT_EQ(layout.hint, QString::fromUtf16(c.hint));
    EXPECT_EQ(layout.units, c.units);
    EXPECT_EQ(layout.usedBoxes, c.usedBoxes);
}

// Boxes fill from the left: the first holds the type's own field and takes no fill, each later box
// is filled from the current time, and the rest stay hidden; Minute alone has a sentence for its
// hint and no unit words.
INSTANTIATE_TEST_SUITE_P(
    Types, PlanTypeRows,
    testing::Values(TypeCase{PlanType::Minute,
                             u"分",
                             {TimeBox{true, 0, 59}, kHidden, kHidden, kHidden},
                             u"任务时间:填写0-59内的数字，建议少用频繁群发消息会被屏蔽",
                             {},
                             1},
                    TypeCase{PlanType::Hour,
                             u"时",
                             {TimeBox{true, 0, 23}, TimeBox{true, 0, 59, TimeFill::Minute}, kHidden, kHidden},
                             u"时"
                             "         "
                             u"分",
                             {u"时"_qs, u"分"_qs},
                             2},
                    TypeCase{PlanType::Week,
                             u"周",
                             {TimeBox{true, 1, 7}, TimeBox{true, 0, 23, TimeFill::Hour},
                              TimeBox{true, 0, 59, TimeFill::Minute}, kHidden},
                             u"周         时         分",
                             {u"周"_qs, u"时"_qs, u"分"_qs},
                             3},
                    TypeCase{PlanType::Day,
                             u"日",
                             {TimeBox{true, 1, 31}, TimeBox{true, 0, 23, TimeFill::Hour},
                              TimeBox{true, 0, 59, TimeFill::Minute}, kHidden},
                             u"日         时         分",
                             {u"日"_qs, u"时"_qs, u"分"_qs},
                             3},
                    TypeCase{PlanType::Month,
                             u"月",
                             {TimeBox{true, 1, 12}, TimeBox{true, 1, 31, TimeFill::Day},
                              TimeBox{true, 0, 23, TimeFill::Hour}, TimeBox{true, 0, 59, TimeFill::Minute}},
                             u"月         日          时         分",
                             {u"月"_qs, u"日"_qs, u"时"_qs, u"分"_qs},
                             4}));

// Only Month has ten blanks, between its day and hour words; every other gap is nine.
TEST(PlanTypes, HintsHaveNineBlanksBetweenUnitWordsAndTenBeforeTheMonthsHour)
{
    // Counted apart from the table above, so that a typo in both places cannot agree.
    const QString nine(9, u' ');
    EXPECT_EQ(LayoutFor(PlanType::Week).hint, u"周"_qs + nine + u"时"_qs + nine + u"分"_qs);
    EXPECT_EQ(LayoutFor(PlanType::Month).hint,
              u"月"_qs + nine + u"日"_qs + QString(10, u' ') + u"时"_qs + nine + u"分"_qs);
}

// Indexes 0 to 4 follow the order of the table above.
TEST(PlanTypes, TheListIndexGivesTheType)
{
    EXPECT_EQ(PlanTypeAt(0), PlanType::Minute);
    EXPECT_EQ(PlanTypeAt(4), PlanType::Month);
    // Indexes outside 0 to 4, on either side, give Hour instead of failing.
    EXPECT_EQ(PlanTypeAt(-1), PlanType::Hour);
    EXPECT_EQ(PlanTypeAt(5), PlanType::Hour);
}

TEST(PlanTypes, TheCurrentTimeFillsWithoutLeadingZeros)
{
    // At 08:05:41 on the 7th, the day, hour and minute fill as 7, 8 and 5, with no leading zero.
    const QDateTime now(QDate(2026, 3, 7), QTime(8, 5, 41));
    EXPECT_EQ(FillText(TimeFill::Day, now), u"7"_qs);
    EXPECT_EQ(FillText(TimeFill::Hour, now), u"8"_qs);
    EXPECT_EQ(FillText(TimeFill::Minute, now), u"5"_qs);
    // A box with no fill gets an empty string.
    EXPECT_EQ(FillText(TimeFill::Nothing, now), QString());
    // Minute zero fills as "0", not as an empty box.
    EXPECT_EQ(FillText(TimeFill::Minute, QDateTime(QDate(2026, 3, 7), QTime(23, 0))), u"0"_qs);
}

} // namespace
