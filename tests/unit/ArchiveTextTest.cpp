/*
 * Checks that archive text is parsed into sections and loaded into three grids (record,
 * components, changes), and that building text from grids gives a fixed byte layout. loadFixture
 * reads a fixture, parses it with ParseArchiveText and loads it into a copy of the grids it is
 * given, so a test can pass earlier grids to see what a load keeps of them. The shape cases check
 * grid sizes per fixture. The other tests check cell contents, missing or empty sections, the
 * zero-byte end, separators inside double-byte characters and the saved format. The round trips
 * reload built text and compare it with the first load.
 */
#include "wire/ArchiveText.h"

#include "TestText.h"
#include "archive/ArchiveGrids.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Takes the grids by value, so loading on top of earlier grids leaves the caller's copy as it was.
ArchiveGrids loadFixture(const char* name, ArchiveGrids grids = {})
{
    LoadArchiveGrids(ParseArchiveText(readFixture(QStringLiteral("archive/") + QString::fromLatin1(name))), grids);
    return grids;
}

// Collects row r as byte arrays, one per column, so a whole row can be compared with one list.
QList<QByteArray> row(const CellGrid& grid, int r)
{
    QList<QByteArray> out;
    for (int c = 0; c < grid.columnCount(); ++c)
        out.append(grid.cell(r, c).toByteArray());
    return out;
}

// Collects column c the same way, one entry per row.
QList<QByteArray> column(const CellGrid& grid, int c)
{
    QList<QByteArray> out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out.append(grid.cell(r, c).toByteArray());
    return out;
}

// The three scan values given to BuildArchiveText; after a reload they show up as the record's
// last three values, under the names checked at the end of the round trip.
const ScanSettings kScan{"3", "5", "1234"};

// The shape each fixture gives the three grids, which start as fresh 0×0 grids.
struct ShapeCase
{
    const char* file;
    int recordRows;
    int componentRows;
    int componentColumns;
    int changeRows;
    int changeColumns;
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.file;
}

class ArchiveShape : public testing::TestWithParam<ShapeCase>
{};

TEST_P(ArchiveShape, FixtureFillsGridsWithTheseShapes)
{
    const ShapeCase& c = GetParam();
    const ArchiveGrids grids = loadFixture(c.file);
    EXPECT_EQ(grids.record.rowCount(), c.recordRows);
    // The record grid holds a name and a value per row, so it has two columns whenever it has rows
    // and none otherwise.
    EXPECT_EQ(grids.record.columnCount(), c.recordRows > 0 ? 2 : 0);
    EXPECT_EQ(grids.components.rowCount(), c.componentRows);
    EXPECT_EQ(grids.components.columnCount(), c.componentColumns);
    EXPECT_EQ(grids.changes.rowCount(), c.changeRows);
    EXPECT_EQ(grids.changes.columnCount(), c.changeColumns);
}

// For example, device.h gives 16 record rows, 5×6 components and 6×5 changes. two-sections.h and
// zero-byte.h leave changes at 0×0 because the grids start empty and the text gives them nothing.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ArchiveShape,
    testing::Values(ShapeCase{"device.h", 16, 5, 6, 6, 5}, ShapeCase{"crlf-ends.h", 2, 2, 2, 2, 3}, // no empty rows
                    ShapeCase{"title-only.h", 2, 1, 3, 2, 2}, ShapeCase{"two-sections.h", 2, 2, 2, 0, 0},
                    ShapeCase{"extra-values.h", 2, 2, 2, 2, 2}, ShapeCase{"blank-cells.h", 6, 2, 3, 2, 3},
                    ShapeCase{"zero-byte.h", 2, 2, 2, 0, 0}));

TEST(ArchiveText, RecordRowsHoldNamesAndValues)
{
    const ArchiveGrids grids = loadFixture("device.h");
    EXPECT_EQ(row(grids.record, 0), (QList<QByteArray>{g(u"设备名称"), g(u"离心泵")}));
    // An empty value reads back as an empty cell here, while the blank cell of component row 2
    // below stays one space.
    EXPECT_EQ(row(grids.record, 4), (QList<QByteArray>{g(u"出厂编号"), ""}));
    EXPECT_EQ(row(grids.record, 13), (QList<QByteArray>{g(u"负责人"), g(u"王建国")}));
    EXPECT_EQ(row(grids.components, 4), (QList<QByteArray>{"4", g(u"轴承"), "6309-2Z", "2", g(u"哈尔滨轴承"), ""}));
    EXPECT_EQ(row(grids.components, 2)[5], " ");
    EXPECT_EQ(row(grids.changes, 5),
              (QList<QByteArray>{"5", "2025-6-2", g(u"更换出口压力表"), g(u"李明"), g(u"孙丽")}));
}

TEST(ArchiveText, ValuesWithoutNamesAndCellsBeyondTheTitlesAreNotShown)
{
    const ArchiveGrids grids = loadFixture("extra-values.h");
    // Only values that pair with a name reach the value column, and component row 1 is cut to the
    // columns that have a title.
    EXPECT_EQ(column(grids.record, 1), (QList<QByteArray>{g(u"泵"), "A1"}));
    EXPECT_EQ(row(grids.components, 1), (QList<QByteArray>{"1", g(u"轴承")}));
}

TEST(ArchiveText, NamesWithoutValuesAndValuesWithoutNames)
{
    ArchiveGrids grids;
    LoadArchiveGrids(ParseArchiveText(g(u"名称\t编号\t型号\r\n泵")), grids);
    // Three names and one value: the two names without a value get empty cells.
    EXPECT_EQ(column(grids.record, 1), (QList<QByteArray>{g(u"泵"), "", ""}));
    LoadArchiveGrids(ParseArchiveText(g(u"\r\n泵\tA1")), grids);
    // With an empty first line there are no names, so the value line gives no record rows at all.
    EXPECT_EQ(grids.record.rowCount(), 0);
}

TEST(ArchiveText, MissingSectionsKeepTheGridsCountsWithEmptyCells)
{
    ArchiveGrids before = loadFixture("device.h");
    // before holds 6×5 changes from device.h; two-sections.h has no changes section, so that grid
    // keeps its size and only its cells are emptied.
    const ArchiveGrids grids = loadFixture("two-sections.h", before);
    EXPECT_EQ(grids.changes.rowCount(), 6);
    EXPECT_EQ(grids.changes.columnCount(), 5);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(row(grids.changes, r), QList<QByteArray>(5)) << r;

    // An empty text has no section at all.
    const ArchiveGrids empty = loadFixture("no-such-file.h", before);
    // The record likewise keeps its 16 rows from device.h, now with empty cells.
    EXPECT_EQ(empty.record.rowCount(), 16);
    EXPECT_EQ(empty.record.cell(0, 0), "");
}

TEST(ArchiveText, EmptyTableSectionHasNoRowsAndKeepsItsColumns)
{
    ArchiveGrids grids = loadFixture("device.h");
    // The components section between the two separators is empty, so it loses its rows but keeps
    // the 6 columns from device.h; the changes section has a title line and one data line, hence 2
    // rows.
    LoadArchiveGrids(ParseArchiveText(g(u"名称\r\n泵[&0&][&0&]序号\r\n1")), grids);
    EXPECT_EQ(grids.components.rowCount(), 0);
    EXPECT_EQ(grids.components.columnCount(), 6);
    EXPECT_EQ(grids.changes.rowCount(), 2);
}

TEST(ArchiveText, TextEndsAtTheFirstZeroByte)
{
    const ArchiveGrids grids = loadFixture("zero-byte.h");
    EXPECT_EQ(grids.components.rowCount(), 2);
    EXPECT_EQ(row(grids.components, 1), (QList<QByteArray>{"1", g(u"轴承")}));
}

TEST(ArchiveText, SeparatorsInsideDoubleByteCharactersDoNotSplit)
{
    // "乗" is 81 5B in GBK: its trail byte is '[' and must not start a section separator.
    const QByteArray name = QByteArray("\x81\x5B", 2) + "&0&]";
    const ArchiveSections sections = ParseArchiveText(name + "\t" + g(u"编号") + "\r\nx\ty");
    ASSERT_TRUE(sections.part(ArchivePart::Record).has_value());
    EXPECT_FALSE(sections.part(ArchivePart::Components).has_value());
    // The first cell keeps all of its bytes, including the ones that would look like a separator
    // if read one byte at a time.
    EXPECT_EQ(sections.part(ArchivePart::Record)->cell(0, 0), name);
}

TEST(ArchiveText, BuildWritesTheEditorsFormatByteForByte)
{
    const ArchiveGrids grids = loadFixture("device.h");
    const QByteArray text = BuildArchiveText(grids.record, grids.components, grids.changes, kScan);
    EXPECT_EQ(text, readFixture(QStringLiteral("archive/device-saved.h")));
}

TEST(ArchiveText, BuildWritesBlanksForEmptyValuesAndDataCellsOnly)
{
    CellGrid record(2, 2);
    record.setCell(0, 0, g(u"名称"));
    record.setCell(1, 0, "");
    CellGrid components(2, 3);
    components.setCell(0, 0, g(u"序号"));
    components.setCell(1, 2, "x");
    const CellGrid changes(1, 2);
    const QByteArray text = BuildArchiveText(record, components, changes, {"", "", ""});
    // Empty record values and empty data cells are written as one blank, while empty titles and
    // empty scan values stay empty; the record's names line also carries the three scan names.
    EXPECT_EQ(text, g(u"名称\t\t部件数量\t变更数量\t查看密码\r\n \t \t\t\t[&0&]序号\t\t\r\n \t \tx\t[&0&]\t[&0&]"));
}

TEST(ArchiveText, BuildOfATitleOnlyOrEmptyTable)
{
    const ArchiveGrids grids = loadFixture("title-only.h");
    const QByteArray text = BuildArchiveText(grids.record, grids.components, CellGrid(), kScan);
    // A table with titles but no data rows ends right after its title line, and the empty changes
    // grid adds only separators.
    EXPECT_TRUE(text.endsWith(g(u"[&0&]序号\t部件\t数量[&0&][&0&]"))) << text.toStdString();
}

// Saving and reloading gives the same tables; the record gains the three scan fields as rows.
class ArchiveRoundTrip : public testing::TestWithParam<const char*>
{};

TEST_P(ArchiveRoundTrip, TablesSurviveASaveAndTheRecordGainsTheScanFields)
{
    const ArchiveGrids first = loadFixture(GetParam());
    ArchiveGrids second;
    LoadArchiveGrids(ParseArchiveText(BuildArchiveText(first.record, first.components, first.changes, kScan)), second);

    // Empty data cells come back as one blank.
    CellGrid components = first.components;
    CellGrid changes = first.changes;
    for (CellGrid* table : {&components, &changes}) {
        for (int r = 1; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                if (table->cell(r, c).isEmpty())
                    table->setCell(r, c, " ");
            }
        }
    }
    EXPECT_EQ(second.components, components);
    EXPECT_EQ(second.changes, changes);

    const int rows = first.record.rowCount();
    // The record gains exactly one row per scan value.
    ASSERT_EQ(second.record.rowCount(), rows + 3);
    for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(second.record.cell(r, 0), first.record.cell(r, 0));
        const QByteArray value = first.record.cell(r, 1).toByteArray();
        // An empty record value comes back as one blank, the same as an empty data cell.
        EXPECT_EQ(second.record.cell(r, 1), value.isEmpty() ? QByteArray(" ") : value);
    }
    EXPECT_EQ(column(second.record, 0).mid(rows), (QList<QByteArray>{g(u"部件数量"), g(u"变更数量"), g(u"查看密码")}));
    EXPECT_EQ(column(second.record, 1).mid(rows), (QList<QByteArray>{"3", "5", "1234"}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ArchiveRoundTrip,
                         testing::Values("device.h", "crlf-ends.h", "title-only.h", "extra-values.h", "blank-cells.h"));

} // namespace
