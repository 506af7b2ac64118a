#include "archive/ArchiveRows.h"

#include "text/DateTimeText.h"
#include "text/TextToInteger.h"

namespace korvane {

bool LastCellFilled(const CellGrid& table)
{
    return !table.cell(table.rowCount() - 1, table.columnCount() - 1).isEmpty();
}

QByteArray NextSerialNumber(QByteArrayView above)
{
    // In 64 bits: the largest number the reading gives still gets its successor.
    return QByteArray::number(qint64(TextToInteger(above)) + 1);
}

QByteArray RecordDate(const QDateTime& when)
{
    return FormatDateTime(when, "yyyy-M-d", "", false);
}

} // namespace korvane
