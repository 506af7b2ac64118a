// The plan's payloads: "计添" built from the list, "计取" and "用一" replies read.
#include "plans/PlanPayloads.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Fixed recipients, type and content; a marked row carries 待删除 as its mark and an unmarked row an
// empty one.
PlanRow row(const QByteArray& id, const QByteArray& device, const QByteArray& time, bool marked = false)
{
    return PlanRow{id, device, "dept01|unit01", g(u"时"), time, g(u"点检"), marked ? g(u"待删除") : QByteArray()};
}

// The fields of one row, joined by [&1&].
QByteArray line(const QList<QByteArray>& fields)
{
    return fields.join("[&1&]");
}

// Layout: the user, [&0&], then one line per row joined by CRLF with none after the last. A marked
// row gets its mark as a seventh field, and a new row's empty id stays an empty first field.
TEST(PlanSave, MarkedRowsCarryASeventhFieldInListOrder)
{
    const QList<PlanRow> rows = {row("4", "SB-01", "8/30", true), row("", "SB-01", "9/15"),
                                 row("5", "SB-01", "10/1", true)};
    EXPECT_EQ(PlanSavePayload("unit01", "SB-01", rows),
              "unit01[&0&]" + line({"4", "SB-01", "dept01|unit01", g(u"时"), "8/30", g(u"点检"), g(u"待删除")}) + "\r\n"
                  + line({"", "SB-01", "dept01|unit01", g(u"时"), "9/15", g(u"点检")}) + "\r\n"
                  + line({"5", "SB-01", "dept01|unit01", g(u"时"), "10/1", g(u"点检"), g(u"待删除")}));
}

TEST(PlanSave, RowsOfOtherDevicesAreLeftOut)
{
    // Devices match exactly, so SB-010 is not SB-01; when no row matches, the payload is the user
    // and separator alone.
    EXPECT_EQ(PlanSavePayload("unit01", "SB-01", {row("1", "SB-02", "8/30"), row("2", "SB-010", "8/30", true)}),
              QByteArray("unit01[&0&]"));
    EXPECT_EQ(PlanSavePayload("unit01", "SB-01", {row("1", "SB-02", "8/30"), row("2", "SB-01", "8/30")}),
              "unit01[&0&]" + line({"2", "SB-01", "dept01|unit01", g(u"时"), "8/30", g(u"点检")}));
}

TEST(PlanSave, AnyOtherMarkIsNotSent)
{
    PlanRow other = row("3", "SB-01", "8/30");
    other.mark = "x";
    // Only 待删除 is sent as a mark; a row marked "x" goes out with six fields.
    EXPECT_EQ(PlanSavePayload("u", "SB-01", {other}),
              "u[&0&]" + line({"3", "SB-01", "dept01|unit01", g(u"时"), "8/30", g(u"点检")}));
}

TEST(PlanFetch, RequestNamesUserAndDevice)
{
    EXPECT_EQ(PlanFetchPayload("unit01", g(u"离心泵")), "unit01[&0&]" + g(u"离心泵"));
}

TEST(PlanFetch, OnlyLinesOfSixFieldsBecomeRows)
{
    // The five- and seven-field lines and the empty line are dropped; six empty-valued fields
    // still make a row; a trailing separator still counts as six fields, so three rows remain.
    const QByteArray six = line({"7", "SB-01", "a|b", g(u"分"), "15", g(u"巡查")});
    const QByteArray text = six + "\r\n" + line({"8", "SB-01", "a", g(u"分"), "15"}) + "\r\n"       // five
                            + line({"9", "SB-01", "a", g(u"分"), "15", "m", g(u"待删除")}) + "\r\n" // seven
                            + "\r\n" + line({"", "", "", "", "", "x"}) + "\r\n"
                            + line({"10", "SB-01", "a", g(u"周"), "1/08/05", "m"}) + "[&1&]\r\n"; // trailing separator
    const QList<PlanRow> rows = ParsePlanItems(text);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (PlanRow{"7", "SB-01", "a|b", g(u"分"), "15", g(u"巡查"), {}}));
    EXPECT_EQ(rows[1], (PlanRow{"", "", "", "", "", "x", {}}));
    EXPECT_EQ(rows[2].taskTime, QByteArray("1/08/05"));
}

TEST(PlanFetch, EmptyAndZeroTerminatedReplies)
{
    EXPECT_TRUE(ParsePlanItems("").isEmpty());
    const QByteArray six = line({"1", "d", "a", "b", "c", "m"});
    // Reading stops at the zero byte, so the six-field line after it is not read.
    EXPECT_EQ(ParsePlanItems(six + QByteArray("\r\n\0", 3) + six).size(), 1);
}

TEST(PlanUsers, NamesInOrderWithoutAll)
{
    // Only the exact lower-case @all is dropped while @All stays; order is kept and the empty item
    // after the last separator is not a name.
    EXPECT_EQ(ParsePlanUsers("dept01[&0&]@all[&0&]" + g(u"张三") + "[&0&]@All[&0&]unit01[&0&]"),
              (QList<QByteArray>{"dept01", g(u"张三"), "@All", "unit01"}));
    EXPECT_TRUE(ParsePlanUsers("@all").isEmpty());
    EXPECT_TRUE(ParsePlanUsers("").isEmpty());
}

} // namespace
