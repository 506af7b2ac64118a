/*
 * Checks the archive editor's row helpers: the serial number offered for an appended row, the date
 * text written into a record, and the rule that a row may be appended only when the grid's last
 * cell holds something.
 */
#include "archive/ArchiveRows.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

struct SerialCase
{
    QByteArray above;
    QByteArray next;
};

void PrintTo(const SerialCase& c, std::ostream* os)
{
    *os << '"' << c.above.toHex(' ').toStdString() << '"';
}

class NextSerial : public testing::TestWithParam<SerialCase>
{};

TEST_P(NextSerial, IsTheRowAboveReadAsAnIntegerPlusOne)
{
    EXPECT_EQ(NextSerialNumber(GetParam().above), GetParam().next);
}

// A non-number above yields 1; leading blanks and trailing letters are skipped; full-width digits
// count; anything past 2147483647 is read as 2147483647, so the result never exceeds 2147483648.
INSTANTIATE_TEST_SUITE_P(Cases, NextSerial,
                         testing::Values(SerialCase{g(u"序号"), "1"}, SerialCase{"", "1"}, SerialCase{"7", "8"},
                                         SerialCase{" 12abc", "13"}, SerialCase{g(u"１２"), "13"},
                                         SerialCase{"-3", "-2"}, SerialCase{"2147483647", "2147483648"},
                                         SerialCase{"99999999999", "2147483648"}));

TEST(ArchiveRows, RecordDateHasNoLeadingZeros)
{
    EXPECT_EQ(RecordDate(QDateTime(QDate(2026, 3, 5), QTime(23, 59))), "2026-3-5");
    EXPECT_EQ(RecordDate(QDateTime(QDate(2026, 12, 9), QTime(7, 51, 40))), "2026-12-9");
    EXPECT_EQ(RecordDate(QDateTime()), "");
}

TEST(ArchiveRows, AppendingNeedsAFilledLastCell)
{
    CellGrid table(2, 3);
    EXPECT_FALSE(LastCellFilled(table));
    table.setCell(1, 1, "x");
    EXPECT_FALSE(LastCellFilled(table));
    // A single blank counts as filled: the cell is not trimmed.
    table.setCell(1, 2, " ");
    EXPECT_TRUE(LastCellFilled(table));
    EXPECT_FALSE(LastCellFilled(CellGrid()));
    EXPECT_FALSE(LastCellFilled(CellGrid(3, 0)));
}

} // namespace
