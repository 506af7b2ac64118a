/*
 * Keeps cells in one row-major list of Cell entries. Each entry is either a byte range in the
 * shared archive text or an index into owned copies. Reads turn either form into a view. Writes
 * move a shared cell into an owned slot, and clearCells() drops both stores.
 */
#include "archive/CellGrid.h"

#include <algorithm>

namespace korvane {

CellGrid::CellGrid(int rowCount, int columnCount)
{
    // Columns are set while there are still no rows, so setColumnCount() only records the width
    // and setRowCount() then sizes the list.
    setColumnCount(columnCount);
    setRowCount(rowCount);
}

CellGrid::CellGrid(int rowCount, int columnCount, QByteArray text) : CellGrid(rowCount, columnCount)
{
    m_shared = std::move(text);
}

QByteArrayView CellGrid::cell(int row, int column) const
{
    if (!contains(row, column))
        return {};
    // Row-major: with 3 columns, row 2, column 1 is entry 2*3+1 = 7.
    const Cell& c = m_cells[qsizetype(row) * m_columns + column];
    // Negative places name owned slots: at -1 is m_owned[0], and at -2 is m_owned[1].
    if (c.at < 0)
        return m_owned[-c.at - 1];
    return QByteArrayView(m_shared.constData() + c.at, c.size);
}

void CellGrid::setCell(int row, int column, QByteArray text)
{
    if (!contains(row, column))
        return;
    Cell& c = at(row, column);
    if (c.at < 0) {
        m_owned[-c.at - 1] = std::move(text);
        return;
    }
    // A cell set for the first time takes a new slot; slots of removed rows stay until the
    // grid is cleared, which bounds them by the edits of one loaded archive.
    m_owned.append(std::move(text));
    // On the first owned set, m_owned reaches size 1 and the cell becomes {-1, 0}, which reads
    // back as slot 0.
    c = {-m_owned.size(), 0};
}

void CellGrid::releaseOwned(const Cell& cell)
{
    m_owned[-cell.at - 1].clear();
}

void CellGrid::setRowCount(int rows)
{
    m_rows = std::max(rows, 0);
    // Resizing keeps the row-major prefix, so dropped rows are cut from the end. New rows hold
    // default cells, which read as empty.
    m_cells.resize(qsizetype(m_rows) * m_columns);
}

void CellGrid::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns)
        return;
    // A new width shifts where every row starts, so cells are copied into a new list. Columns past
    // the new width are dropped.
    QList<Cell> cells(qsizetype(m_rows) * columns);
    const int kept = std::min(columns, m_columns);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < kept; ++c)
            cells[qsizetype(r) * columns + c] = m_cells[qsizetype(r) * m_columns + c];
    }
    m_columns = columns;
    m_cells = std::move(cells);
}

void CellGrid::clearCells()
{
    m_cells.fill(Cell{});
    m_owned.clear();
    m_shared.clear();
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
    // Later rows move up one place. Any owned slot of the removed row stays in m_owned.
    m_cells.erase(first, first + m_columns);
    --m_rows;
}

bool CellGrid::operator==(const CellGrid& other) const
{
    if (m_rows != other.m_rows || m_columns != other.m_columns)
        return false;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            if (cell(r, c) != other.cell(r, c))
                return false;
        }
    }
    return true;
}

} // namespace korvane
