#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace korvane {

// What changed between two versions of an archive, by grid and cell rather than by text lines:
// the record by field name, the two tables row by row (rows matched by their content, so that a
// row inserted in the middle is one added row, not every row after it changed).
struct CellDifference
{
    enum class Grid { Record, Components, Changes };
    enum class Change {
        Cell,       // a value changed (a record field or a table cell)
        RowAdded,   // a table row, or a record field, only in the newer version
        RowRemoved, // only in the older version
    };

    Grid grid = Grid::Record;
    Change change = Change::Cell;
    // Record: the field's place in its version (from 1). Tables: the data row's place (from 1)
    // in the newer version, or in the older one for a removed row; 0 is the title row.
    int row = 0;
    QByteArray column; // the field name or the column's title; empty for a whole row
    QByteArray before; // a whole row: its cells joined by " | "
    QByteArray after;

    bool operator==(const CellDifference&) const = default;
};

// The differences from `older` to `newer` (archive texts as stored), record first, then the
// main components, then the change records, each in row order.
QList<CellDifference> DiffArchiveVersions(QByteArrayView older, QByteArrayView newer);

} // namespace korvane
