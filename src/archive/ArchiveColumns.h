#pragma once

#include "wire/ArchiveText.h"

#include <QByteArrayView>
#include <QList>

namespace korvane {

// Column widths of the editor's grids, in pixels, as a load sets them: a text needs 8 pixels
// per GBK byte, and columns grow to what their texts need within the grid's width.

inline constexpr int kPixelsPerTextByte = 8;

// The width a text needs: 8 pixels per byte (a Chinese character needs 16).
int TextWidth(QByteArrayView text);

// A column that is narrower than `need` grows to it; a wider one stays.
int WidenedColumn(int width, int need);

// The value column of the archive record: with `room` the grid width less the name column,
// a value that needs more than the room makes the column exactly the room (never less than
// 0); otherwise the column grows to the need.
int RecordValueColumn(int width, int need, int room);

// The column of the last cell of a table line. `widthsThrough` is the sum of the widths of
// the columns up to and including this one. The target is what is left of the grid beyond
// that sum when the need does not fit beside it, else the need; the column grows to the target.
int LastCellColumn(int width, int need, qint64 widthsThrough, int gridWidth);

// The widths of the archive record's two columns after loading `section` into a grid of
// `gridWidth` pixels whose columns start at `widths` (the defaults that a reset restores).
QList<int> RecordColumnWidths(const ArchiveSection& section, int gridWidth, QList<int> widths);

// The widths of a table's `widths.size()` columns after loading `section`, cell by cell and
// line by line: every cell but a line's last widens its column; a line's last cell follows
// LastCellColumn. Cells beyond the column count are not shown and set nothing.
QList<int> TableColumnWidths(const ArchiveSection& section, int gridWidth, QList<int> widths);

} // namespace korvane
