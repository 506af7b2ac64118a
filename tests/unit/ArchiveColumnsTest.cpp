#include "archive/ArchiveColumns.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

TEST(ArchiveColumns, TextNeedsEightPixelsPerGbkByte)
{
    EXPECT_EQ(TextWidth(""), 0);
    EXPECT_EQ(TextWidth("A1"), 16);
    EXPECT_EQ(TextWidth(g(u"离心泵")), 48);
    EXPECT_EQ(TextWidth(g(u"φ160")), 40);
}

// One rule applied to one cell: the column's width before, what the cell needs, the rule's
// further input, and the width after.
struct WidthCase
{
    const char* what;
    int width;
    int need;
    qint64 other; // room for the record value, the sum through the column for a last cell
    int gridWidth;
    int expected;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.what;
}

class RecordValueRule : public testing::TestWithParam<WidthCase>
{};

TEST_P(RecordValueRule, ColumnOneFollowsTheRoom)
{
    const WidthCase& c = GetParam();
    EXPECT_EQ(RecordValueColumn(c.width, c.need, int(c.other)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordValueRule,
                         testing::Values(WidthCase{"need fits, column narrower: grows", 64, 100, 200, 0, 100},
                                         WidthCase{"need fits, column wider: stays", 150, 100, 200, 0, 150},
                                         WidthCase{"need equals the room: grows to it", 64, 200, 200, 0, 200},
                                         WidthCase{"need exceeds the room: the room", 64, 300, 200, 0, 200},
                                         WidthCase{"need exceeds, column wider: narrowed", 250, 300, 200, 0, 200},
                                         WidthCase{"no room at all: zero, never negative", 64, 16, -40, 0, 0}));

class LastCellRule : public testing::TestWithParam<WidthCase>
{};

TEST_P(LastCellRule, LastCellOfALineTakesWhatIsLeft)
{
    const WidthCase& c = GetParam();
    EXPECT_EQ(LastCellColumn(c.width, c.need, c.other, c.gridWidth), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, LastCellRule,
                         testing::Values(WidthCase{"fits beside the sum: the need", 64, 100, 300, 707, 100},
                                         WidthCase{"fits, column wider: stays", 120, 100, 300, 707, 120},
                                         WidthCase{"exactly fills: the need", 64, 407, 300, 707, 407},
                                         WidthCase{"overflows: what is left beyond the sum", 64, 500, 300, 707, 407},
                                         WidthCase{"overflows, column wider than what is left", 450, 500, 300, 707,
                                                   450},
                                         WidthCase{"sum beyond the grid: stays", 64, 500, 800, 707, 64}));

TEST(ArchiveColumns, NameColumnOnlyWidens)
{
    EXPECT_EQ(WidenedColumn(64, 32), 64);
    EXPECT_EQ(WidenedColumn(64, 96), 96);
}

ArchiveSection section(const QList<QList<QByteArray>>& lines)
{
    return ArchiveSection::fromLines(lines);
}

TEST(ArchiveColumns, RecordColumnsGrowNameByNameWithinTheGrid)
{
    // Names of 4, 8 and 2 bytes; values of 2, 30 and 6 bytes; a 296-pixel grid.
    const ArchiveSection s = section({{"abcd", "abcdefgh", "ab"}, {"v1", QByteArray(30, 'x'), "value6"}});
    EXPECT_EQ(RecordColumnWidths(s, 296, {40, 40}), (QList<int>{64, 232}));
    // Without values only the name column moves.
    EXPECT_EQ(RecordColumnWidths(section({{"abcdefgh"}}), 296, {40, 40}), (QList<int>{64, 40}));
    // A value that fits after an earlier one was cut to the room leaves the room.
    EXPECT_EQ(RecordColumnWidths(section({{"ab", "ab"}, {QByteArray(40, 'x'), "x"}}), 296, {40, 40}),
              (QList<int>{40, 256}));
    EXPECT_EQ(RecordColumnWidths(section({}), 296, {40, 40}), (QList<int>{40, 40}));
}

TEST(ArchiveColumns, TableColumnsFollowTheLastCellRuleLineByLine)
{
    // Three columns of 64 in a 300-pixel grid.
    const ArchiveSection s = section({
        {"a", "bbbbbbbbbb", "c"},         // 80 for column 1; last cell: 8 + 208 <= 300, stays 64
        {"1", "b", QByteArray(20, 'x')},  // last cell: 160 + 208 > 300, target 300 - 208 = 92
        {"2", "b"},                       // column 1 is this line's last: 8 + 144 <= 300, stays 80
        {"3", "b", "c", "extra", "more"}, // cells beyond the columns set nothing; column 2 widens only
    });
    EXPECT_EQ(TableColumnWidths(s, 300, {64, 64, 64}), (QList<int>{64, 80, 92}));
}

TEST(ArchiveColumns, ALastCellThatIsNotTheLastColumnUsesTheSumUpToItself)
{
    // Line 2 ends in column 0: 8 * 40 = 320 + 64 > 300, target 300 - 64 = 236.
    const ArchiveSection s = section({{"a", "b", "c"}, {QByteArray(40, 'x')}});
    EXPECT_EQ(TableColumnWidths(s, 300, {64, 64, 64}), (QList<int>{236, 64, 64}));
}

} // namespace
