#include "archive/CellGrid.h"

#include <algorithm>

namespace korvane {

CellGrid::CellGrid(int rowCount, int columnCount)
{
    setColumnCount(columnCount);
    setRowCount(rowCount);
}

const QByteArray& CellGrid::cell(int row, int column) const
{
    static const QByteArray empty;
    return contains(row, column) ? m_cells[qsizetype(row) * m_columns + column] : empty;
}

void CellGrid::setCell(int row, int column, QByteArray text)
{
    if (contains(row, column))
        m_cells[qsizetype(row) * m_columns + column] = std::move(text);
}

void CellGrid::setRowCount(int rows)
{
    m_rows = std::max(rows, 0);
    m_cells.resize(qsizetype(m_rows) * m_columns);
}

void CellGrid::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns)
        return;
    QList<QByteArray> cells(qsizetype(m_rows) * columns);
    const int kept = std::min(columns, m_columns);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < kept; ++c)
            cells[qsizetype(r) * columns + c] = std::move(m_cells[qsizetype(r) * m_columns + c]);
    }
    m_columns = columns;
    m_cells = std::move(cells);
}

void CellGrid::clearCells()
{
    m_cells.fill(QByteArray());
}

void CellGrid::appendRow()
{
    setRowCount(m_rows + 1);
}

void CellGrid::removeRow(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    const auto first = m_cells.begin() + qsizetype(row) * m_columns;
    m_cells.erase(first, first + m_columns);
    --m_rows;
}

} // namespace korvane
