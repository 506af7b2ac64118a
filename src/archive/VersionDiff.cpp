#include "archive/VersionDiff.h"

#include "archive/ArchiveGrids.h"
#include "wire/ArchiveText.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace korvane {
namespace {

using Row = QList<QByteArray>;

// Above this many cells of the matching table, the rows between the common start and end are
// paired by place instead: a quadratic match over tens of thousands of rows would stall the
// window for the sake of a finer listing.
constexpr qint64 kMaxMatchCells = 4'000'000;

ArchiveGrids GridsOf(QByteArrayView text)
{
    ArchiveGrids grids;
    LoadArchiveGrids(ParseArchiveText(text), grids);
    return grids;
}

Row RowOf(const CellGrid& grid, int row)
{
    Row cells;
    cells.reserve(grid.columnCount());
    for (int c = 0; c < grid.columnCount(); ++c)
        cells.append(grid.cell(row, c).toByteArray());
    // Trailing empty cells do not make two rows different.
    while (!cells.isEmpty() && cells.last().trimmed().isEmpty())
        cells.removeLast();
    return cells;
}

QByteArray Joined(const Row& row)
{
    QByteArray out;
    for (const QByteArray& cell : row) {
        if (!out.isEmpty())
            out += " | ";
        out += cell;
    }
    return out;
}

void DiffRecord(const CellGrid& older, const CellGrid& newer, QList<CellDifference>& out)
{
    // Fields are matched by name; a name given twice is matched in order.
    QHash<QByteArray, QList<int>> olderRows;
    for (int r = 0; r < older.rowCount(); ++r)
        olderRows[older.cell(r, 0).toByteArray()].append(r);
    QHash<QByteArray, int> used;
    QList<bool> matched(older.rowCount(), false);
    for (int r = 0; r < newer.rowCount(); ++r) {
        const QByteArray name = newer.cell(r, 0).toByteArray();
        if (name.isEmpty())
            continue;
        const QByteArray after = newer.cell(r, 1).toByteArray();
        const QList<int> candidates = olderRows.value(name);
        const int nth = used[name]++;
        if (nth >= candidates.size()) {
            out.append({CellDifference::Grid::Record, CellDifference::Change::RowAdded, r + 1, name, {}, after});
            continue;
        }
        const int o = candidates[nth];
        matched[o] = true;
        const QByteArray before = older.cell(o, 1).toByteArray();
        if (before != after)
            out.append({CellDifference::Grid::Record, CellDifference::Change::Cell, r + 1, name, before, after});
    }
    for (int o = 0; o < older.rowCount(); ++o) {
        const QByteArray name = older.cell(o, 0).toByteArray();
        if (!matched[o] && !name.isEmpty())
            out.append({CellDifference::Grid::Record, CellDifference::Change::RowRemoved, o + 1, name,
                        older.cell(o, 1).toByteArray(), {}});
    }
}

// Pairs of matched data rows (older, newer), in order, by a longest common subsequence of whole
// rows between the common start and the common end.
QList<std::pair<int, int>> MatchRows(const QList<Row>& older, const QList<Row>& newer)
{
    QList<std::pair<int, int>> pairs;
    int start = 0;
    while (start < older.size() && start < newer.size() && older[start] == newer[start]) {
        pairs.append({start, start});
        ++start;
    }
    int endOld = int(older.size());
    int endNew = int(newer.size());
    QList<std::pair<int, int>> tail;
    while (endOld > start && endNew > start && older[endOld - 1] == newer[endNew - 1])
        tail.prepend({--endOld, --endNew});
    const int n = endOld - start;
    const int m = endNew - start;
    if (n > 0 && m > 0 && qint64(n + 1) * (m + 1) <= kMaxMatchCells) {
        // lengths[i][j]: the longest common run of older[start+i..] and newer[start+j..].
        std::vector<int> lengths(std::size_t(n + 1) * (m + 1), 0);
        const auto at = [m](int i, int j) { return std::size_t(i) * (m + 1) + j; };
        for (int i = n - 1; i >= 0; --i)
            for (int j = m - 1; j >= 0; --j)
                lengths[at(i, j)] = older[start + i] == newer[start + j]
                                        ? lengths[at(i + 1, j + 1)] + 1
                                        : std::max(lengths[at(i + 1, j)], lengths[at(i, j + 1)]);
        int i = 0;
        int j = 0;
        while (i < n && j < m) {
            if (older[start + i] == newer[start + j]) {
                pairs.append({start + i, start + j});
                ++i;
                ++j;
            } else if (lengths[at(i + 1, j)] >= lengths[at(i, j + 1)]) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    pairs.append(tail);
    return pairs;
}

void DiffTable(CellDifference::Grid which, const CellGrid& olderGrid, const CellGrid& newerGrid,
               QList<CellDifference>& out)
{
    const Row olderTitles = olderGrid.rowCount() > 0 ? RowOf(olderGrid, 0) : Row();
    const Row newerTitles = newerGrid.rowCount() > 0 ? RowOf(newerGrid, 0) : Row();
    if (olderTitles != newerTitles)
        out.append({which, CellDifference::Change::Cell, 0, {}, Joined(olderTitles), Joined(newerTitles)});
    const auto title = [&newerTitles](int column) { return newerTitles.value(column); };

    QList<Row> older;
    QList<Row> newer;
    for (int r = 1; r < olderGrid.rowCount(); ++r)
        older.append(RowOf(olderGrid, r));
    for (int r = 1; r < newerGrid.rowCount(); ++r)
        newer.append(RowOf(newerGrid, r));

    // Between two matched rows, the unmatched rows of both sides are paired in order as changed
    // rows (shown cell by cell); what is left over was added or removed.
    const auto emitGap = [&](int oFrom, int oTo, int nFrom, int nTo) {
        const int paired = std::min(oTo - oFrom, nTo - nFrom);
        for (int k = 0; k < paired; ++k) {
            const Row& before = older[oFrom + k];
            const Row& after = newer[nFrom + k];
            for (qsizetype c = 0; c < std::max(before.size(), after.size()); ++c) {
                if (before.value(c) != after.value(c))
                    out.append({which, CellDifference::Change::Cell, nFrom + k + 1, title(int(c)), before.value(c),
                                after.value(c)});
            }
        }
        for (int o = oFrom + paired; o < oTo; ++o)
            out.append({which, CellDifference::Change::RowRemoved, o + 1, {}, Joined(older[o]), {}});
        for (int n = nFrom + paired; n < nTo; ++n)
            out.append({which, CellDifference::Change::RowAdded, n + 1, {}, {}, Joined(newer[n])});
    };
    int o = 0;
    int n = 0;
    for (const auto& [mo, mn] : MatchRows(older, newer)) {
        emitGap(o, mo, n, mn);
        o = mo + 1;
        n = mn + 1;
    }
    emitGap(o, int(older.size()), n, int(newer.size()));
}

} // namespace

QList<CellDifference> DiffArchiveVersions(QByteArrayView older, QByteArrayView newer)
{
    const ArchiveGrids before = GridsOf(older);
    const ArchiveGrids after = GridsOf(newer);
    QList<CellDifference> out;
    DiffRecord(before.record, after.record, out);
    DiffTable(CellDifference::Grid::Components, before.components, after.components, out);
    DiffTable(CellDifference::Grid::Changes, before.changes, after.changes, out);
    return out;
}

} // namespace korvane
