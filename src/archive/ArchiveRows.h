#pragma once

#include "archive/CellGrid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

namespace korvane {

// Rules for the rows that the user appends to the components and change-record tables.

// A row may be appended only when the table's last cell (last row, last column) is filled.
bool LastCellFilled(const CellGrid& table);

// The serial number of an appended row: column 0 of the row above read as an integer, plus 1.
// A title or any text without leading digits reads as 0.
QByteArray NextSerialNumber(QByteArrayView above);

// The date of an appended change record, "yyyy-M-d" (e.g. 2026-3-5).
QByteArray RecordDate(const QDateTime& when);

} // namespace korvane
