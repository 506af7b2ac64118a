#pragma once

#include "archive/CellGrid.h"

#include <QAbstractTableModel>

#include <functional>

namespace korvane {

// One grid of the archive editor: its cells (GBK texts), its fixed row and its edit rule.
// A fixed row 0 is the grid's heading: it can be neither selected nor edited, and it is also
// offered as the horizontal header, so that a view can keep it in sight while the rows
// scroll. The cells are decoded only when a view asks for them, so that a table of thousands
// of rows loads in one step.
class ArchiveGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The grid starts with `rows` × `columns` empty cells and one fixed row.
    ArchiveGridModel(int rows, int columns, Qt::Alignment alignment, QObject* parent = nullptr);

    const CellGrid& grid() const { return m_grid; }

    // 1 while row 0 is the heading, 0 while it is an ordinary row.
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    Qt::Alignment alignment() const { return m_alignment; }

    // Decides whether the user may edit a cell outside the fixed rows.
    using EditRule = std::function<bool(const CellGrid& grid, int row, int column)>;
    void setEditRule(EditRule rule) { m_editRule = std::move(rule); }

    // Empties the cells (the counts stay), restores one fixed row, then lets `fill` set the
    // grid: the views see one reset.
    void reload(const std::function<void(CellGrid&)>& fill);
    // Sets a cell without counting as a change by the user.
    void setCellText(int row, int column, QByteArray text);
    void appendRow();
    // Removes the last row unless it is a fixed row; returns whether a row went.
    bool removeLastRow();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The horizontal header is row 0 while it is fixed, else empty.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit by the user: stored as GBK; a changed text emits cellEdited.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void cellEdited(int row, int column);
    void fixedRowsChanged();

private:
    void headingCellChanged(int row);

    CellGrid m_grid;
    int m_fixedRows = 1;
    Qt::Alignment m_alignment;
    EditRule m_editRule;
};

} // namespace korvane
