/*
 * Tests that a plan task's type and time text parse into a schedule only when every
 * slash-separated field is in range, and that a parsed schedule fires in exactly one minute of its
 * period. The fire cases show what each type takes: 分 a minute, firing each hour; 时 hour/minute,
 * daily; 周 weekday/hour/minute, weekly; 日 day/hour/minute, monthly; 月 month/day/hour/minute,
 * yearly. A failed parse gives an empty optional, so firing is only checked on schedules that
 * parsed.
 */
#include "handlers/PlanSchedule.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// One type and time text with whether parsing must succeed.
struct ParseCase
{
    const char16_t* type;
    const char* time;
    bool valid;
};

class ScheduleParse : public ::testing::TestWithParam<ParseCase>
{};

TEST_P(ScheduleParse, AcceptsOnlyTimesWithinTheirRanges)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(PlanSchedule::parse(g(c.type), c.time).has_value(), c.valid) << c.time;
}

// Minutes run 0 to 59 and hours 0 to 23. Leading zeros are accepted, but a sign, a leading space,
// a missing field or an extra one are not. The weekday takes 1 to 7, the day up to 31 and the
// month up to 12. 年 is rejected whatever its time.
INSTANTIATE_TEST_SUITE_P(Times, ScheduleParse,
                         ::testing::Values(ParseCase{u"分", "15", true}, ParseCase{u"分", "0", true},
                                           ParseCase{u"分", "60", false}, ParseCase{u"分", "", false},
                                           ParseCase{u"时", "8/30", true}, ParseCase{u"时", "08/05", true},
                                           ParseCase{u"时", "24/30", false}, ParseCase{u"时", "8/", false},
                                           ParseCase{u"时", "8", false}, ParseCase{u"时", "+8/30", false},
                                           ParseCase{u"时", " 8/30", false}, ParseCase{u"周", "7/23/59", true},
                                           ParseCase{u"周", "0/23/59", false}, ParseCase{u"日", "31/0/1", true},
                                           ParseCase{u"日", "32/0/1", false}, ParseCase{u"月", "12/31/23/59", true},
                                           ParseCase{u"月", "13/1/0/0", false}, ParseCase{u"月", "1/1/0", false},
                                           ParseCase{u"年", "1", false},
                                           // A yearly date must happen: 29 February does, 30 never.
                                           ParseCase{u"月", "2/29/8/0", true}, ParseCase{u"月", "2/30/8/0", false},
                                           ParseCase{u"月", "4/31/0/0", false}, ParseCase{u"月", "04/30/0/0", true}));

// One schedule and a local clock time, with whether the schedule fires then.
struct FireCase
{
    const char16_t* type;
    const char* time;
    const char* at; // ISO local time
    bool fires;
};

class ScheduleFires : public ::testing::TestWithParam<FireCase>
{};

// Firing covers the whole minute: 23:15:59 matches "15", while 07:16:00 does not.
TEST_P(ScheduleFires, AtTheNamedPointOfItsPeriod)
{
    const FireCase& c = GetParam();
    const auto schedule = PlanSchedule::parse(g(c.type), c.time);
    ASSERT_TRUE(schedule.has_value());
    // The ISO text carries no offset, so it is read as local time.
    EXPECT_EQ(schedule->firesAt(QDateTime::fromString(QString::fromLatin1(c.at), Qt::ISODate)), c.fires) << c.at;
}

// 2026-03-05 is a Thursday (weekday 4).
INSTANTIATE_TEST_SUITE_P(Minutes, ScheduleFires,
                         ::testing::Values(FireCase{u"分", "15", "2026-03-05T07:15:00", true},
                                           FireCase{u"分", "15", "2026-03-05T23:15:59", true},
                                           FireCase{u"分", "15", "2026-03-05T07:16:00", false},
                                           FireCase{u"时", "8/30", "2026-03-05T08:30:00", true},
                                           FireCase{u"时", "8/30", "2026-03-05T20:30:00", false},
                                           FireCase{u"周", "4/8/30", "2026-03-05T08:30:00", true},
                                           FireCase{u"周", "5/8/30", "2026-03-05T08:30:00", false},
                                           FireCase{u"日", "5/8/30", "2026-03-05T08:30:00", true},
                                           FireCase{u"日", "5/8/30", "2026-04-05T08:30:00", true},
                                           FireCase{u"日", "6/8/30", "2026-03-05T08:30:00", false},
                                           FireCase{u"月", "3/5/8/30", "2026-03-05T08:30:00", true},
                                           FireCase{u"月", "4/5/8/30", "2026-03-05T08:30:00", false}));

// A day the month lacks is its last day; 2026 is no leap year, 2028 is.
INSTANTIATE_TEST_SUITE_P(
    LastDays, ScheduleFires,
    ::testing::Values(FireCase{u"日", "31/8/30", "2026-04-30T08:30:00", true},
                      FireCase{u"日", "31/8/30", "2026-03-30T08:30:00", false},
                      FireCase{u"日", "31/8/30", "2026-03-31T08:30:00", true},
                      FireCase{u"日", "30/8/30", "2026-02-28T08:30:00", true},
                      FireCase{u"日", "29/8/30", "2028-02-28T08:30:00", false},
                      FireCase{u"日", "29/8/30", "2028-02-29T08:30:00", true},
                      FireCase{u"月", "2/29/8/30", "2026-02-28T08:30:00", true},
                      FireCase{u"月", "2/29/8/30", "2028-02-28T08:30:00", false},
                      FireCase{u"月", "2/29/8/30", "2028-02-29T08:30:00", true}));

} // namespace
