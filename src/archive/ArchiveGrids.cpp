#include "archive/ArchiveGrids.h"

#include <algorithm>

namespace korvane {
namespace {

QList<QByteArray> rowCells(const CellGrid& grid, int row)
{
    QList<QByteArray> cells;
    cells.reserve(grid.columnCount());
    for (int c = 0; c < grid.columnCount(); ++c)
        cells.append(grid.cell(row, c));
    return cells;
}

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
    if (section.lines.isEmpty())
        return;
    const QList<QByteArray>& names = section.lines[0];
    CellGrid filled(int(names.size()), 2);
    for (int i = 0; i < names.size(); ++i)
        filled.setCell(i, 0, names[i]);
    if (section.lines.size() > 1) {
        const QList<QByteArray>& values = section.lines[1];
        const int shown = int(std::min(names.size(), values.size()));
        for (int i = 0; i < shown; ++i)
            filled.setCell(i, 1, values[i]);
    }
    grid = std::move(filled);
}

void FillTableGrid(const ArchiveSection& section, CellGrid& grid)
{
    const int columns = section.lines.isEmpty() ? grid.columnCount() : int(section.lines[0].size());
    CellGrid filled(int(section.lines.size()), columns);
    for (int j = 0; j < section.lines.size(); ++j) {
        const QList<QByteArray>& cells = section.lines[j];
        const int shown = int(std::min<qsizetype>(cells.size(), columns));
        for (int k = 0; k < shown; ++k)
            filled.setCell(j, k, cells[k]);
    }
    grid = std::move(filled);
}

void LoadArchiveGrids(const ArchiveSections& sections, ArchiveGrids& grids)
{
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
    for (int r = 0; r < record.rowCount(); ++r) {
        content.recordNames.append(record.cell(r, 0));
        content.recordValues.append(record.cell(r, 1));
    }
    content.components = tableOf(components);
    content.changes = tableOf(changes);
    content.scan = scan;
    return WriteArchiveText(content);
}

} // namespace korvane
