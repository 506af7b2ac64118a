#include "archive/ArchiveColumns.h"

#include <algorithm>

namespace korvane {
namespace {

// Texts are bounded by the file size, not by int: a need is capped well below int's range so
// that sums of widths stay exact.
constexpr qint64 kMaxWidth = 1 << 24;

} // namespace

int TextWidth(QByteArrayView text)
{
    return int(std::min<qint64>(qint64(text.size()) * kPixelsPerTextByte, kMaxWidth));
}

int WidenedColumn(int width, int need)
{
    return std::max(width, need);
}

int RecordValueColumn(int width, int need, int room)
{
    if (need > room)
        return std::max(room, 0);
    return std::max(width, need);
}

int LastCellColumn(int width, int need, qint64 widthsThrough, int gridWidth)
{
    const qint64 target = need + widthsThrough > gridWidth ? gridWidth - widthsThrough : need;
    return width < target ? int(target) : width;
}

QList<int> RecordColumnWidths(const ArchiveSection& section, int gridWidth, QList<int> widths)
{
    if (section.isEmpty() || widths.size() < 2)
        return widths;
    const qsizetype values = section.cellCount(1);
    for (qsizetype i = 0; i < section.cellCount(0); ++i) {
        widths[0] = WidenedColumn(widths[0], TextWidth(section.cell(0, i)));
        if (i < values)
            widths[1] = RecordValueColumn(widths[1], TextWidth(section.cell(1, i)), gridWidth - widths[0]);
    }
    return widths;
}

QList<int> TableColumnWidths(const ArchiveSection& section, int gridWidth, QList<int> widths)
{
    // A 10,000-line table has some 60,000 cells, so the loop works on the spans and one
    // detached array of widths instead of going through the checked accessors cell by cell.
    const qsizetype columns = widths.size();
    int* width = widths.data();
    for (qsizetype line = 0; line < section.lineCount(); ++line) {
        const qsizetype count = section.cellCount(line);
        const ArchiveSection::Span* cells = section.lineSpans(line);
        const qsizetype shown = std::min(count, columns);
        qint64 through = 0; // the widths of the columns before k
        for (qsizetype k = 0; k < shown; ++k) {
            const int need = TextWidth(QByteArrayView(section.text().constData() + cells[k].at, cells[k].size));
            if (k != count - 1)
                width[k] = WidenedColumn(width[k], need);
            else
                width[k] = LastCellColumn(width[k], need, through + width[k], gridWidth);
            through += width[k];
        }
    }
    return widths;
}

} // namespace korvane
