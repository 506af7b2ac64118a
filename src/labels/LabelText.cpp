/*
 * Builds the GBK bytes of a label's four lines by pairing captions with record rows and reading
 * column 1 of each row. LabelTextOfArchive parses the cached archive text, fills a record grid
 * from its record part and passes that on.
 */
#include "labels/LabelText.h"

#include "archive/ArchiveGrids.h"
#include "archive/CellGrid.h"
#include "text/Gbk.h"
#include "wire/ArchiveText.h"
#include "wire/Separators.h"

namespace korvane {

std::optional<QByteArray> LabelText(const CellGrid& record)
{
    // Row 13 is the highest row read, so 14 rows are needed, and column 1 holds the values.
    if (record.rowCount() < 14 || record.columnCount() < 2)
        return std::nullopt;
    const std::pair<const char16_t*, int> lines[] = {
        {u"设备名称：", 0},
        {u"设备编号：", 1},
        {u"负责人：", 13},
        {u"投入时间：", 7},
    };
    QByteArray text;
    for (const auto& [caption, row] : lines) {
        // Separators go only between lines, not after the last one.
        if (!text.isEmpty())
            text += separator::kLine;
        text += gbk::encode(caption);
        text += record.cell(row, 1);
    }
    return text;
}

std::optional<QByteArray> LabelTextOfArchive(const QByteArray& archiveFile)
{
    const ArchiveSections sections = ParseArchiveText(archiveFile);
    // The editor's record grid before a load: one row, a name and a value column.
    CellGrid record(1, 2);
    // Without a record part the grid keeps its single row, so no label is made.
    if (const auto& section = sections.part(ArchivePart::Record))
        FillRecordGrid(*section, record);
    return LabelText(record);
}

} // namespace korvane
