#include "archive/ArchiveColumns.h"

#include <algorithm>
#include <numeric>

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
    for (qsizetype line = 0; line < section.lineCount(); ++line) {
        const qsizetype last = section.cellCount(line) - 1;
        const qsizetype shown = std::min(section.cellCount(line), widths.size());
        for (qsizetype k = 0; k < shown; ++k) {
            const int need = TextWidth(section.cell(line, k));
            if (k != last) {
                widths[k] = WidenedColumn(widths[k], need);
            } else {
                const qint64 through = std::accumulate(widths.cbegin(), widths.cbegin() + k + 1, qint64(0));
                widths[k] = LastCellColumn(widths[k], need, through, gridWidth);
            }
        }
    }
    return widths;
}

} // namespace korvane
