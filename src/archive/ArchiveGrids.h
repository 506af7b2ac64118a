#pragma once

#include "archive/CellGrid.h"
#include "wire/ArchiveText.h"

#include <QByteArray>

namespace korvane {

// How a loaded section fills its grid. The grid arrives reset (empty cells, its former row
// and column counts); what the section does not set keeps them.

// The archive record: one row per name of line 1, the name in column 0 and, when line 2 has
// a value at the same place, the value in column 1. A value without a name is not shown.
// A section without lines leaves the grid as it is.
void FillRecordGrid(const ArchiveSection& section, CellGrid& grid);

// A table: one row per line; line 1 sets the column count to its number of cells. Cells
// beyond the column count are not shown.
void FillTableGrid(const ArchiveSection& section, CellGrid& grid);

// The three grids of the editor.
struct ArchiveGrids
{
    CellGrid record;
    CellGrid components;
    CellGrid changes;

    bool operator==(const ArchiveGrids& other) const = default;
};

// Resets the three grids (cells emptied, counts kept) and fills each from its section; a grid
// whose section is missing stays reset.
void LoadArchiveGrids(const ArchiveSections& sections, ArchiveGrids& grids);

// The archive text of the three grids: the record's names and values (columns 0 and 1) with
// the three scan fields of `scan` after them; each table's row 0 as its title row and the rows
// below it as data rows, every column of the grid a cell.
QByteArray BuildArchiveText(const CellGrid& record, const CellGrid& components, const CellGrid& changes,
                            const ScanSettings& scan);

} // namespace korvane
