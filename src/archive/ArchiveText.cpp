/*
 * Turns archive file bytes into sections of lines of cells, and builds archive text back from the
 * record, components and changes grids. Parsing cuts the text at the first zero byte, splits it by
 * the section separator, then splits each section into lines and each line into cells. Building
 * writes the record section first and then both tables, each closed by the section separator, so
 * the result parses back into the same three parts.
 */
#include "archive/ArchiveText.h"

#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "text/SplitText.h"

namespace korvane {
namespace {

constexpr QByteArrayView kSectionSeparator = "[&0&]";
constexpr QByteArrayView kLineSeparator = "\r\n";
constexpr QByteArrayView kCellSeparator = "\t";

// Each cell is copied out of the view, so the section stays valid after the file bytes are gone.
ArchiveSection parseSection(QByteArrayView text)
{
    ArchiveSection section;
    const QList<QByteArrayView> lines = SplitText(text, kLineSeparator);
    section.lines.reserve(lines.size());
    for (QByteArrayView line : lines) {
        const QList<QByteArrayView> cells = SplitText(line, kCellSeparator);
        QList<QByteArray>& out = section.lines.emplace_back();
        out.reserve(cells.size());
        for (QByteArrayView cell : cells)
            out.append(cell.toByteArray());
    }
    return section;
}

// The names "\t部件数量\t变更数量\t查看密码\r\n" that close the record's name line.
QByteArray scanNames()
{
    return kCellSeparator.toByteArray() + gbk::encode(u"部件数量") + kCellSeparator.toByteArray()
           + gbk::encode(u"变更数量") + kCellSeparator.toByteArray() + gbk::encode(u"查看密码")
           + kLineSeparator.toByteArray();
}

// The record grid is written turned sideways: its rows become one line of names and one line of
// values. For rows (A, 1) and (B, empty), the text is "A\tB", then scanNames(), then "1\t \t",
// then the three scan values joined by tabs.
void appendRecordSection(QByteArray& out, const CellGrid& record, const ScanSettings& scan)
{
    QByteArray names;
    QByteArray values;
    for (int r = 0; r < record.rowCount(); ++r) {
        names += record.cell(r, 0);
        names += kCellSeparator;
        const QByteArray& value = record.cell(r, 1);
        values += value.isEmpty() ? QByteArray(" ") : value;
        values += kCellSeparator;
    }
    // Drops the tab after the last name, because scanNames() opens with its own tab. With no rows
    // there is nothing to drop.
    names.chop(1);
    out += names;
    out += scanNames();
    out += values;
    out += scan.componentsShown;
    out += kCellSeparator;
    out += scan.changesShown;
    out += kCellSeparator;
    out += scan.viewPassword;
    out += kSectionSeparator;
}

void appendTableSection(QByteArray& out, const CellGrid& table)
{
    QByteArray section;
    // Row 0 is the title row: its cells are written as they are, joined by tabs, with none after
    // the last.
    if (table.rowCount() > 0) {
        for (int c = 0; c < table.columnCount(); ++c) {
            section += table.cell(0, c);
            section += kCellSeparator;
        }
        section.chop(1);
    }
    section += kLineSeparator;
    // Data rows start at row 1, and each of their cells ends in a tab.
    for (int r = 1; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            const QByteArray& cell = table.cell(r, c);
            section += cell.isEmpty() ? QByteArray(" ") : cell;
            section += kCellSeparator;
        }
        section += kLineSeparator;
    }
    // Removes the line break after the last line. A grid with only a title row thus gives just the
    // title, and an empty grid gives nothing before the separator.
    section.chop(kLineSeparator.size());
    out += section;
    out += kSectionSeparator;
}

} // namespace

ArchiveSections ParseArchiveText(QByteArrayView fileBytes)
{
    ArchiveSections result;
    // Sections past the third are skipped, and parts the text lacks stay unset.
    const QList<QByteArrayView> sections = SplitText(PayloadText(fileBytes), kSectionSeparator);
    for (int p = 0; p < kArchivePartCount && p < sections.size(); ++p)
        result.parts[p] = parseSection(sections[p]);
    return result;
}

QByteArray BuildArchiveText(const CellGrid& record, const CellGrid& components, const CellGrid& changes,
                            const ScanSettings& scan)
{
    QByteArray out;
    appendRecordSection(out, record, scan);
    appendTableSection(out, components);
    appendTableSection(out, changes);
    return out;
}

} // namespace korvane
