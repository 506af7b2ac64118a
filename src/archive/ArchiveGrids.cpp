/*
 * Moves archive sections into the editor's three cell grids and back out as archive text. Loading
 * builds each grid as a new CellGrid over the section's text, setting cells by offset and size,
 * then moves it over the old grid in one step; saving copies every cell out as bytes and hands
 * record, tables and scan settings to WriteArchiveText.
 */
#include "archive/ArchiveGrids.h"

#include <algorithm>

namespace korvane {
namespace {

QList<QByteArray> rowCells(const CellGrid& grid, int row)
{
    QList<QByteArray> cells;
    cells.reserve(grid.columnCount());
    for (int c = 0; c < grid.columnCount(); ++c)
        cells.append(grid.cell(row, c).toByteArray());
    return cells;
}

// Row 0 becomes the title row and every row below it a data row; a grid with no rows gives an
// empty table.
ArchiveTable tableOf(const CellGrid& grid)
{
    ArchiveTable table;
    if (grid.rowCount() == 0)
        return table;
    table.titles = rowCells(grid, 0);
    table.rows.reserve(grid.rowCount() - 1);
    for (int r = 1; r < grid.rowCount(); ++r)
        table.rows.append(rowCells(grid, r));
    return table;
}

} // namespace

void FillRecordGrid(const ArchiveSection& section, CellGrid& grid)
{
    if (section.isEmpty())
        return;
    const int names = int(section.cellCount(0));
    CellGrid filled(names, 2, section.text());
    const int shown = int(std::min(section.cellCount(0), section.cellCount(1)));
    for (int i = 0; i < names; ++i) {
        const ArchiveSection::Span name = section.span(0, i);
        filled.setSharedCell(i, 0, name.at, name.size);
        if (i < shown) {
            const ArchiveSection::Span value = section.span(1, i);
            filled.setSharedCell(i, 1, value.at, value.size);
        }
    }
    grid = std::move(filled);
}

void FillTableGrid(const ArchiveSection& section, CellGrid& grid)
{
    const int columns = section.isEmpty() ? grid.columnCount() : int(section.cellCount(0));
    CellGrid filled(int(section.lineCount()), columns, section.text());
    for (int j = 0; j < section.lineCount(); ++j) {
        const int shown = int(std::min<qsizetype>(section.cellCount(j), columns));
        const ArchiveSection::Span* cells = section.lineSpans(j);
        for (int k = 0; k < shown; ++k)
            filled.setSharedCell(j, k, cells[k].at, cells[k].size);
    }
    grid = std::move(filled);
}

void LoadArchiveGrids(const ArchiveSections& sections, ArchiveGrids& grids)
{
    // Emptied first, so a missing part leaves no cells of the previous load.
    grids.record.clearCells();
    grids.components.clearCells();
    grids.changes.clearCells();
    if (const auto& record = sections.part(ArchivePart::Record))
        FillRecordGrid(*record, grids.record);
    if (const auto& components = sections.part(ArchivePart::Components))
        FillTableGrid(*components, grids.components);
    if (const auto& changes = sections.part(ArchivePart::Changes))
        FillTableGrid(*changes, grids.changes);
}

QByteArray BuildArchiveText(const CellGrid& record, const CellGrid& components, const CellGrid& changes,
                            const ScanSettings& scan)
{
    ArchiveContent content;
    content.recordNames.reserve(record.rowCount());
    content.recordValues.reserve(record.rowCount());
    // Each row gives a name and a value, so both lists keep the same length.
    for (int r = 0; r < record.rowCount(); ++r) {
        content.recordNames.append(record.cell(r, 0).toByteArray());
        content.recordValues.append(record.cell(r, 1).toByteArray());
    }
    content.components = tableOf(components);
    content.changes = tableOf(changes);
    content.scan = scan;
    return WriteArchiveText(content);
}

} // namespace korvane
