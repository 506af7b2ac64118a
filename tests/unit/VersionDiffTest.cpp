// Differences between two archive versions, by grid and cell.
#include "archive/VersionDiff.h"

#include "TestText.h"
#include "wire/ArchiveText.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace korvane;

namespace {

using Grid = CellDifference::Grid;
using Change = CellDifference::Change;

// The older version every test starts from: three record fields, a components table of five rows
// "i, parti, 1" and a changes table with titles but no rows; each test edits a copy.
ArchiveContent Base()
{
    ArchiveContent content;
    content.recordNames = {g(u"设备名称"), g(u"设备编号"), g(u"负责人")};
    content.recordValues = {g(u"离心泵"), "SB-1", g(u"王建国")};
    content.components.titles = {g(u"序号"), g(u"部件名称"), g(u"数量")};
    content.changes.titles = {g(u"序号"), g(u"日期")};
    for (int i = 1; i <= 5; ++i)
        content.components.rows.append({QByteArray::number(i), "part" + QByteArray::number(i), "1"});
    return content;
}

TEST(VersionDiff, theSameArchiveHasNoDifferences)
{
    const QByteArray text = WriteArchiveText(Base());
    EXPECT_TRUE(DiffArchiveVersions(text, text).isEmpty());
}

TEST(VersionDiff, aRecordFieldIsFoundByItsName)
{
    ArchiveContent newer = Base();
    newer.recordValues[2] = g(u"李明");
    // A field moved to another place with its value is no difference.
    newer.recordNames.move(0, 1);
    newer.recordValues.move(0, 1);
    const QList<CellDifference> d = DiffArchiveVersions(WriteArchiveText(Base()), WriteArchiveText(newer));
    ASSERT_EQ(d.size(), 1);
    // Row 3 is one-based. The move leaves 负责人 at index 2 in both versions, and the field is
    // matched by that name.
    EXPECT_EQ(d[0], (CellDifference{Grid::Record, Change::Cell, 3, g(u"负责人"), g(u"王建国"), g(u"李明")}));
}

TEST(VersionDiff, aRowInsertedInTheMiddleIsOneAddedRow)
{
    ArchiveContent newer = Base();
    newer.components.rows.insert(2, QList<QByteArray>{"9", "new part", "2"});
    newer.components.rows[4][2] = "3"; // part4 (now the fifth data row) changes its count
    const QList<CellDifference> d = DiffArchiveVersions(WriteArchiveText(Base()), WriteArchiveText(newer));
    ASSERT_EQ(d.size(), 2);
    // The insertion is one RowAdded at row 3 with its cells joined by " | "; the rows after it are
    // matched, not reported as changed.
    EXPECT_EQ(d[0], (CellDifference{Grid::Components, Change::RowAdded, 3, {}, {}, "9 | new part | 2"}));
    // The count change is numbered by its row in the newer version and named by its column title.
    EXPECT_EQ(d[1], (CellDifference{Grid::Components, Change::Cell, 5, g(u"数量"), "1", "3"}));
}

TEST(VersionDiff, removedRowsAndFieldsAndAChangedTitle)
{
    ArchiveContent newer = Base();
    newer.components.rows.removeAt(0);
    newer.recordNames.removeLast();
    newer.recordValues.removeLast();
    newer.changes.titles[1] = g(u"变更日期");
    newer.changes.rows.append(QList<QByteArray>{"1", "2024-1-1"});
    const QList<CellDifference> d = DiffArchiveVersions(WriteArchiveText(Base()), WriteArchiveText(newer));
    ASSERT_EQ(d.size(), 4);
    // Removed rows and fields are numbered by their place in the older version.
    EXPECT_EQ(d[0], (CellDifference{Grid::Record, Change::RowRemoved, 3, g(u"负责人"), g(u"王建国"), {}}));
    EXPECT_EQ(d[1], (CellDifference{Grid::Components, Change::RowRemoved, 1, {}, "1 | part1 | 1", {}}));
    // A changed title line is a Cell change at row 0, each side holding the whole line joined by "
    // | ".
    EXPECT_EQ(d[2], (CellDifference{Grid::Changes, Change::Cell, 0, {}, g(u"序号 | 日期"), g(u"序号 | 变更日期")}));
    EXPECT_EQ(d[3], (CellDifference{Grid::Changes, Change::RowAdded, 1, {}, {}, "1 | 2024-1-1"}));
}

TEST(VersionDiff, theFirstVersionAgainstNothingIsAllAdded)
{
    const QList<CellDifference> d = DiffArchiveVersions({}, WriteArchiveText(Base()));
    // Three record fields and five component rows added; both tables' titles are new.
    EXPECT_EQ(std::count_if(d.cbegin(), d.cend(), [](const CellDifference& one) { return one.change == Change::RowAdded; }),
              3 + 5);
    // Row 0 marks the title lines, so this counts the two grids' titles.
    EXPECT_EQ(std::count_if(d.cbegin(), d.cend(), [](const CellDifference& one) { return one.row == 0; }), 2);
    EXPECT_EQ(d.size(), 3 + 5 + 2);
}

} // namespace
