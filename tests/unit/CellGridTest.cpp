/*
 * Checks CellGrid: reads outside the grid give empty text and writes there are dropped; resizing
 * keeps the cells still inside; rows can be appended and removed, and cells cleared. Shared cells
 * read a slice of a shared text until they are set, and grids compare by cell text.
 */
#include "archive/CellGrid.h"

#include <gtest/gtest.h>

using korvane::CellGrid;

namespace {

// Fills cell (r, c) with r*10+c, so (2, 1) reads "21", giving known values to compare.
CellGrid numbered(int rows, int columns)
{
    CellGrid grid(rows, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            grid.setCell(r, c, QByteArray::number(r * 10 + c));
    }
    return grid;
}

TEST(CellGrid, CellsOutsideReadEmptyAndIgnoreWrites)
{
    CellGrid grid = numbered(2, 2);
    grid.setCell(2, 0, "x");
    grid.setCell(0, -1, "x");
    EXPECT_EQ(grid.cell(2, 0), "");
    EXPECT_EQ(grid.cell(-1, 0), "");
    EXPECT_EQ(grid.cell(1, 1), "11");
    EXPECT_EQ(grid, numbered(2, 2));
}

TEST(CellGrid, ResizingKeepsTheCellsThatStayInside)
{
    CellGrid grid = numbered(3, 3);
    grid.setColumnCount(2);
    grid.setRowCount(4);
    EXPECT_EQ(grid.cell(2, 1), "21");
    EXPECT_EQ(grid.cell(3, 0), "");
    grid.setColumnCount(4);
    EXPECT_EQ(grid.cell(1, 1), "11");
    EXPECT_EQ(grid.cell(1, 2), "");
    // A negative row count leaves zero rows.
    grid.setRowCount(-1);
    EXPECT_EQ(grid.rowCount(), 0);
}

TEST(CellGrid, RowsAreAppendedRemovedAndCellsCleared)
{
    CellGrid grid = numbered(3, 2);
    grid.removeRow(1);
    // Removing a row past the end does nothing, so the count stays at 2.
    grid.removeRow(7);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(1, 1), "21");
    grid.appendRow();
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(2, 0), "");
    grid.clearCells();
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid, CellGrid(3, 2));
}

TEST(CellGrid, SharedCellsReadTheirPlaceUntilSetAndCompareByText)
{
    CellGrid grid(2, 2, "011011");
    // With the shared text "011011", (0,0) reads 1 byte at 0, giving "0"; (1,0) reads 2 bytes at
    // 2, giving "10"; (1,1) reads 2 bytes at 4, giving "11": the same text as numbered(2, 2).
    grid.setSharedCell(0, 0, 0, 1);
    grid.setSharedCell(0, 1, 1, 1);
    grid.setSharedCell(1, 0, 2, 2);
    grid.setSharedCell(1, 1, 4, 2);
    EXPECT_EQ(grid, numbered(2, 2));
    EXPECT_EQ(grid.cell(1, 0), "10");

    grid.setCell(1, 0, "x");
    grid.setCell(1, 0, "y"); // the same cell again reuses its own text
    EXPECT_EQ(grid.cell(1, 0), "y");
    grid.setSharedCell(1, 0, 2, 2);
    EXPECT_EQ(grid.cell(1, 0), "10");

    // Places outside the shared text are ignored.
    for (const auto& [at, size] : {std::pair<qsizetype, qsizetype>{5, 2}, {-1, 1}, {7, 0}, {0, -1}}) {
        grid.setSharedCell(0, 0, at, size);
        EXPECT_EQ(grid.cell(0, 0), "0") << at << " " << size;
    }
    grid.removeRow(0);
    // After row 0 is removed, the old row 1 moves up and its shared cell still reads "11".
    EXPECT_EQ(grid.cell(0, 1), "11");
}

} // namespace
