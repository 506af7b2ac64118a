#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvane {

// The cells of one grid of the archive editor as GBK texts, row by row. A cell outside the
// grid reads as the empty text. Changing the row or column count keeps the cells that stay
// inside the grid and leaves new cells empty.
//
// A loaded grid shares the archive's bytes and keeps each cell as a place in them, so that
// loading tens of thousands of cells costs no allocation per cell; a cell set afterwards holds
// its own copy.
class CellGrid
{
public:
    CellGrid() = default;
    CellGrid(int rowCount, int columnCount);
    // A grid whose cells are set with setSharedCell() as places in `text`.
    CellGrid(int rowCount, int columnCount, QByteArray text);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // Valid until the cell or the grid changes.
    QByteArrayView cell(int row, int column) const;
    // Ignored outside the grid.
    void setCell(int row, int column, QByteArray text);
    // The cell becomes bytes [at, at + size) of the text the grid was made with. Ignored outside
    // the grid or outside that text.
    void setSharedCell(int row, int column, qsizetype at, qsizetype size)
    {
        // Inline: a load sets tens of thousands of cells this way.
        if (!contains(row, column) || at < 0 || size < 0 || at > m_shared.size() || size > m_shared.size() - at)
            return;
        Cell& c = this->at(row, column);
        if (c.at < 0)
            releaseOwned(c);
        c = {at, size};
    }

    void setRowCount(int rows);
    void setColumnCount(int columns);
    // Empties every cell; the row and column counts stay.
    void clearCells();
    void appendRow();
    // Ignored for a row outside the grid.
    void removeRow(int row);

    // Equal when the counts and every cell's text are equal, however the cells are held.
    bool operator==(const CellGrid& other) const;

private:
    // A place in m_shared when `at` >= 0; otherwise the text m_owned[-at - 1].
    struct Cell
    {
        qsizetype at = 0;
        qsizetype size = 0;
    };

    bool contains(int row, int column) const { return row >= 0 && row < m_rows && column >= 0 && column < m_columns; }
    Cell& at(int row, int column) { return m_cells[qsizetype(row) * m_columns + column]; }
    void releaseOwned(const Cell& cell);

    int m_rows = 0;
    int m_columns = 0;
    QList<Cell> m_cells; // m_rows × m_columns, row-major
    QByteArray m_shared;
    QList<QByteArray> m_owned;
};

} // namespace korvane
