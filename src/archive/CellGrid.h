#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvane {

// The cells of one grid of the archive editor as GBK texts, row by row. A cell outside the
// grid reads as the empty text. Changing the row or column count keeps the cells that stay
// inside the grid and leaves new cells empty.
class CellGrid
{
public:
    CellGrid() = default;
    CellGrid(int rowCount, int columnCount);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    const QByteArray& cell(int row, int column) const;
    // Ignored outside the grid.
    void setCell(int row, int column, QByteArray text);

    void setRowCount(int rows);
    void setColumnCount(int columns);
    // Empties every cell; the row and column counts stay.
    void clearCells();
    void appendRow();
    // Ignored for a row outside the grid.
    void removeRow(int row);

    bool operator==(const CellGrid& other) const = default;

private:
    bool contains(int row, int column) const { return row >= 0 && row < m_rows && column >= 0 && column < m_columns; }

    int m_rows = 0;
    int m_columns = 0;
    QList<QByteArray> m_cells; // m_rows × m_columns, row-major
};

} // namespace korvane
