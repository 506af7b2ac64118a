/*
 * Reads and writes the tab- and CRLF-separated GBK archive text. ParseArchiveText splits the
 * payload into sections, and ArchiveSection indexes each section's cells as spans into the shared
 * file bytes. WriteArchiveText and StandardArchive build text from ArchiveContent, optionally
 * appending the three scan fields to the record. TakeScanFields strips those fields back out of
 * the first section's names and values lines and leaves every other byte as it was.
 */
#include "wire/ArchiveText.h"

#include "text/Gbk.h"
#include "text/PayloadText.h"
#include "text/SplitText.h"
#include "wire/Separators.h"

#include <cstring>

namespace korvane {
namespace {

constexpr QByteArrayView kSectionSeparator = separator::kField;
constexpr QByteArrayView kLineSeparator = "\r\n";
constexpr char kCellSeparator = '\t';

// The names of the three scan fields, in the order they close the record's names line.
const std::array<QByteArray, 3>& scanFieldNames()
{
    // The names are encoded once and reused both for writing and for the byte-for-byte comparison
    // in TakeScanFields.
    static const std::array<QByteArray, 3> names = {gbk::encode(u"部件数量"), gbk::encode(u"变更数量"),
                                                    gbk::encode(u"查看密码")};
    return names;
}

// An empty cell is written as one blank, so a reader gets " " back rather than an empty cell.
void appendOrBlank(QByteArray& out, const QByteArray& text)
{
    if (text.isEmpty())
        out.append(' ');
    else
        out.append(text);
}

void appendRecord(QByteArray& out, const ArchiveContent& content)
{
    // The names line has no tab after its last name, but each value written below is followed by a
    // tab.
    out.append(content.recordNames.join(kCellSeparator));
    if (content.scan) {
        for (const QByteArray& name : scanFieldNames())
            out.append(kCellSeparator).append(name);
    }
    out.append(kLineSeparator);
    // Exactly one value is written per name. A missing value comes from value(i) as empty, and
    // values beyond the names are dropped.
    for (qsizetype i = 0; i < content.recordNames.size(); ++i) {
        appendOrBlank(out, content.recordValues.value(i));
        out.append(kCellSeparator);
    }
    // The scan values start right after the last record value's tab. The password, written last,
    // has no tab after it.
    if (const std::optional<ScanSettings>& scan = content.scan) {
        out.append(scan->componentsShown).append(kCellSeparator);
        out.append(scan->changesShown).append(kCellSeparator);
        out.append(scan->viewPassword);
    }
    out.append(kSectionSeparator);
}

void appendTable(QByteArray& out, const ArchiveTable& table)
{
    out.append(table.titles.join(kCellSeparator));
    // Each data row is preceded by CRLF, so the section ends without a line break before its
    // separator. The title row has no trailing tab, while data rows do.
    for (const QList<QByteArray>& row : table.rows) {
        out.append(kLineSeparator);
        for (const QByteArray& cell : row) {
            appendOrBlank(out, cell);
            out.append(kCellSeparator);
        }
    }
    out.append(kSectionSeparator);
}

QList<QByteArray> encodeAll(std::initializer_list<QStringView> texts)
{
    QList<QByteArray> out;
    out.reserve(qsizetype(texts.size()));
    for (QStringView text : texts)
        out.append(gbk::encode(text));
    return out;
}

// Positions of the tabs of a line: a tab byte is never part of a double-byte character, so a
// plain byte scan finds exactly the separators.
QList<qsizetype> tabPositions(QByteArrayView line)
{
    QList<qsizetype> tabs;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == kCellSeparator)
            tabs.append(i);
    }
    return tabs;
}

} // namespace

ArchiveSection::ArchiveSection(const QByteArray& text, qsizetype from, qsizetype size) : m_text(text)
{
    // Tabs and line ends are bytes below 0x40, which never occur inside a double-byte
    // character, so plain byte searches find exactly the separators.
    const char* const base = text.constData();
    const char* p = base + from;
    const char* const end = p + size;
    // About one cell per 16 bytes in real archives; a guess that saves most regrowth.
    m_cells.reserve(size / 16 + 1);
    m_lineEnds.reserve(size / 96 + 1);
    while (p < end) {
        // Only a CR followed by LF ends a line. A lone CR, or one that is the section's last byte,
        // stays inside a cell.
        const auto* lineEnd = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        while (lineEnd && (lineEnd + 1 >= end || lineEnd[1] != '\n'))
            lineEnd = static_cast<const char*>(std::memchr(lineEnd + 1, '\r', size_t(end - lineEnd - 1)));
        const char* const stop = lineEnd ? lineEnd : end;
        const char* cell = p;
        // An empty line gets no cells but still a line end. A tab at the line's end leaves cell
        // equal to stop, so no empty cell follows it.
        while (cell < stop) {
            const auto* tab = static_cast<const char*>(std::memchr(cell, kCellSeparator, size_t(stop - cell)));
            const char* const cellEnd = tab ? tab : stop;
            m_cells.append({cell - base, cellEnd - cell});
            cell = tab ? tab + 1 : stop;
        }
        m_lineEnds.append(m_cells.size());
        // A section ending in CRLF moves p to end, so no empty line is added. For example,
        // "a\tb\r\nc" gives cells a, b, c and line ends {2, 3}.
        p = lineEnd ? lineEnd + kLineSeparator.size() : end;
    }
}

ArchiveSection ArchiveSection::fromLines(const QList<QList<QByteArray>>& lines)
{
    ArchiveSection section;
    for (const QList<QByteArray>& line : lines) {
        for (const QByteArray& cell : line) {
            // The cells are copied into the section's own buffer, each span recording where its
            // cell starts in it.
            section.m_cells.append({section.m_text.size(), cell.size()});
            section.m_text.append(cell);
        }
        section.m_lineEnds.append(section.m_cells.size());
    }
    return section;
}

QList<QByteArray> ArchiveSection::line(qsizetype line) const
{
    QList<QByteArray> cells;
    const qsizetype count = cellCount(line);
    cells.reserve(count);
    for (qsizetype k = 0; k < count; ++k)
        cells.append(cell(line, k).toByteArray());
    return cells;
}

ArchiveSections ParseArchiveText(const QByteArray& fileBytes)
{
    ArchiveSections result;
    const QByteArrayView text = PayloadText(fileBytes);
    const QList<QByteArrayView> sections = SplitText(text, kSectionSeparator);
    for (int p = 0; p < kArchivePartCount && p < sections.size(); ++p)
        result.parts[p] = ArchiveSection(fileBytes, sections[p].data() - fileBytes.constData(), sections[p].size());
    return result;
}

ArchiveSections ParseArchiveText(QByteArrayView fileBytes)
{
    // Only the payload is copied, giving the sections a QByteArray to share.
    return ParseArchiveText(PayloadText(fileBytes).toByteArray());
}

QByteArray WriteArchiveText(const ArchiveContent& content)
{
    QByteArray out;
    appendRecord(out, content);
    appendTable(out, content.components);
    appendTable(out, content.changes);
    return out;
}

ArchiveContent StandardArchive(const QByteArray& name, const QByteArray& number)
{
    ArchiveContent content;
    content.recordNames = encodeAll({u"设备名称", u"设备编号", u"规格型号", u"生产厂家", u"出厂编号", u"出厂日期",
                                     u"购置日期", u"投用日期", u"安装地点", u"资产原值(元)", u"设备类别", u"设备状态",
                                     u"维保周期", u"责任人", u"联系电话", u"备注"});
    // Only the first two of the sixteen fields get values; the rest are written as blanks.
    content.recordValues = {name, number};
    content.components.titles = encodeAll({u"序号", u"部件名称", u"规格型号", u"数量", u"更换周期", u"备注"});
    content.changes.titles = encodeAll({u"序号", u"变更日期", u"变更内容", u"变更原因", u"经办人"});
    return content;
}

ScanFieldsTaken TakeScanFields(QByteArrayView archive)
{
    // The default result is the whole archive unchanged with no scan values, and every early
    // return gives it.
    ScanFieldsTaken result{archive.toByteArray(), std::nullopt};
    qsizetype sectionEnd = archive.indexOf(kSectionSeparator);
    if (sectionEnd < 0)
        sectionEnd = archive.size();
    const QByteArrayView section = archive.first(sectionEnd);

    const qsizetype namesEnd = section.indexOf(kLineSeparator);
    if (namesEnd < 0)
        return result;
    const QByteArrayView names = section.first(namesEnd);
    const qsizetype valuesStart = namesEnd + kLineSeparator.size();
    qsizetype valuesEnd = section.sliced(valuesStart).indexOf(kLineSeparator);
    valuesEnd = valuesEnd < 0 ? sectionEnd : valuesStart + valuesEnd;
    // The record section starts at byte 0, so the section's offsets are also archive offsets. A
    // values line without CRLF runs to the section's end.
    const QByteArrayView values = archive.sliced(valuesStart, valuesEnd - valuesStart);

    // The names line must end with the three names, each after a tab or at the line's start.
    const QList<qsizetype> nameTabs = tabPositions(names);
    // n tabs separate n + 1 names.
    const qsizetype nameCount = nameTabs.size() + 1;
    if (nameCount < 3)
        return result;
    auto nameAt = [&](qsizetype i) {
        const qsizetype from = i == 0 ? 0 : nameTabs[i - 1] + 1;
        const qsizetype to = i == nameCount - 1 ? names.size() : nameTabs[i];
        return names.sliced(from, to - from);
    };
    // For "A\tB\t部件数量\t变更数量\t查看密码", nameCount is 5 and first is 2. namesCut is then the second
    // tab, which keeps "A\tB".
    const qsizetype first = nameCount - 3;
    for (qsizetype k = 0; k < 3; ++k) {
        if (nameAt(first + k) != QByteArrayView(scanFieldNames()[k]))
            return result;
    }
    // The names kept end before the tab that precedes the first of the three.
    const qsizetype namesCut = first == 0 ? 0 : nameTabs[first - 1];

    // The values line holds one value per name; the three values start after the value tab
    // number `first` (each kept value is followed by a tab), and the last, the password, runs
    // to the end of the line.
    const QList<qsizetype> valueTabs = tabPositions(values);
    const bool valuesWellFormed = first == 0 || valueTabs.size() >= first;
    // For "x\ty\t3\t5\tpw" with first 2, the cut falls after the second tab, which keeps "x\ty\t"
    // with its trailing tab as the writer puts it. With fewer tabs than first, the line is kept
    // whole and scan stays empty.
    const qsizetype valuesCut = !valuesWellFormed ? values.size() : first == 0 ? 0 : valueTabs[first - 1] + 1;
    if (valuesWellFormed) {
        const QByteArrayView rest = values.sliced(valuesCut);
        const QList<qsizetype> restTabs = tabPositions(rest);
        auto piece = [&](qsizetype i) -> QByteArray {
            if (i > restTabs.size())
                return {};
            const qsizetype from = i == 0 ? 0 : restTabs[i - 1] + 1;
            // A missing piece is empty, and the password runs to the line's end, further tabs
            // included. For rest "3\t5", piece(1) is "5" and piece(2) is empty.
            const qsizetype to = (i == 2 || i == restTabs.size()) ? rest.size() : restTabs[i];
            return rest.sliced(from, to - from).toByteArray();
        };
        result.scan = ScanSettings{piece(0), piece(1), piece(2)};
    }

    QByteArray kept;
    kept.reserve(archive.size());
    kept.append(names.first(namesCut));
    kept.append(archive.sliced(namesEnd, valuesStart - namesEnd)); // the "\r\n"
    kept.append(values.first(valuesCut));
    // Everything after the values line is kept: its CRLF, later lines and later sections.
    kept.append(archive.sliced(valuesEnd));
    result.content = kept;
    return result;
}

} // namespace korvane
