/*
 * Holds one archive grid's cells as GBK bytes in a CellGrid and serves them to views as a flat
 * table. Texts are decoded in data and headerData on each request and encoded back in setData, so
 * the grid never stores QString. Row 0 has a double part: while m_fixedRows is 1 it is served both
 * as a cell and as the horizontal header. Every change to row 0 or to the fixed count therefore
 * also emits headerDataChanged across all columns. setCellText is the program's own write and
 * setData the user's; only setData emits cellEdited.
 */
#include "ui/archive/ArchiveGridModel.h"

#include "text/Gbk.h"

namespace korvane {

ArchiveGridModel::ArchiveGridModel(int rows, int columns, Qt::Alignment alignment, QObject* parent)
    : QAbstractTableModel(parent), m_grid(rows, columns), m_alignment(alignment | Qt::AlignVCenter)
{}

void ArchiveGridModel::setFixedRows(int rows)
{
    // Clamped to 0 or 1: 5 becomes 1 and -2 becomes 0.
    rows = qBound(0, rows, 1);
    if (rows == m_fixedRows)
        return;
    m_fixedRows = rows;
    if (m_grid.columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_grid.columnCount() - 1);
    emit fixedRowsChanged();
}

void ArchiveGridModel::headingCellChanged(int row)
{
    if (row == 0 && m_grid.columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_grid.columnCount() - 1);
}

void ArchiveGridModel::reload(const std::function<void(CellGrid&)>& fill)
{
    beginResetModel();
    m_grid.clearCells();
    // The old count is read before it is restored, so fixedRowsChanged goes out, after
    // endResetModel, only when a grid that had no fixed row gets one back.
    const bool wasFixed = m_fixedRows == 1;
    m_fixedRows = 1;
    if (fill)
        fill(m_grid);
    endResetModel();
    if (!wasFixed)
        emit fixedRowsChanged();
}

void ArchiveGridModel::setCellText(int row, int column, QByteArray text)
{
    if (row < 0 || row >= m_grid.rowCount() || column < 0 || column >= m_grid.columnCount())
        return;
    m_grid.setCell(row, column, std::move(text));
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
    headingCellChanged(row);
}

void ArchiveGridModel::appendRow()
{
    const int row = m_grid.rowCount();
    beginInsertRows({}, row, row);
    m_grid.appendRow();
    endInsertRows();
}

bool ArchiveGridModel::removeLastRow()
{
    const int row = m_grid.rowCount() - 1;
    // A grid of one fixed row gives row 0 < 1, so nothing is removed; an empty grid gives row -1
    // and also returns false.
    if (row < m_fixedRows)
        return false;
    beginRemoveRows({}, row, row);
    m_grid.removeRow(row);
    endRemoveRows();
    return true;
}

int ArchiveGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int ArchiveGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid.columnCount();
}

QVariant ArchiveGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return gbk::decode(m_grid.cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return int(m_alignment);
    default:
        return {};
    }
}

QVariant ArchiveGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid.columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_fixedRows > 0 ? gbk::decode(m_grid.cell(0, section)) : QString();
    case Qt::TextAlignmentRole:
        return int(m_alignment);
    default:
        return {};
    }
}

Qt::ItemFlags ArchiveGridModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Heading cells stay enabled so they draw normally, but they can be neither selected nor
    // edited.
    if (index.row() < m_fixedRows)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // With no rule set, every cell outside the fixed row is editable.
    if (!m_editRule || m_editRule(m_grid, index.row(), index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ArchiveGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    QByteArray text = gbk::encode(value.toString());
    // Entering the same text again counts as success but emits nothing, so cellEdited reports real
    // changes only.
    if (text == m_grid.cell(index.row(), index.column()))
        return true;
    m_grid.setCell(index.row(), index.column(), std::move(text));
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    headingCellChanged(index.row());
    emit cellEdited(index.row(), index.column());
    return true;
}

} // namespace korvane
