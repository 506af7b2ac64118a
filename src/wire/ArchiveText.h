#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <optional>

// The archive text of a device, as the client caches and uploads it and the server stores and
// serves it: GBK text in sections joined by "[&0&]", lines within a section joined by "\r\n",
// cells within a line by "\t". Section 1 is the archive record (field names on line 1, their
// values on line 2), sections 2 and 3 the tables of main components and change records (the
// title row, then one line per row).
namespace korvane {

// One section of an archive text: its "\r\n" lines, each split into its "\t" cells. A line
// that ends in "\t" has no empty cell after it, and a section that ends in "\r\n" no empty
// line after it.
//
// The cells are kept as offsets into the archive's bytes, which the section shares rather than
// copies: an archive of 10,000 change records has some 60,000 cells, and one allocation per
// cell used to dominate loading it. Copies of a section share the same bytes.
class ArchiveSection
{
public:
    // Bytes [at, at + size) of text().
    struct Span
    {
        qsizetype at = 0;
        qsizetype size = 0;
    };

    ArchiveSection() = default;
    // The section that is bytes [from, from + size) of `text`.
    ArchiveSection(const QByteArray& text, qsizetype from, qsizetype size);
    // A section with exactly these lines and cells (cells may hold any bytes).
    static ArchiveSection fromLines(const QList<QList<QByteArray>>& lines);

    qsizetype lineCount() const { return m_lineEnds.size(); }
    bool isEmpty() const { return m_lineEnds.isEmpty(); }
    // 0 for a line outside the section.
    qsizetype cellCount(qsizetype line) const
    {
        return line < 0 || line >= lineCount() ? 0 : m_lineEnds[line] - lineStart(line);
    }
    // Where cell(line, k) lies in text(); an empty span outside the section.
    Span span(qsizetype line, qsizetype k) const
    {
        return k < 0 || k >= cellCount(line) ? Span{} : m_cells[lineStart(line) + k];
    }
    // The spans of a line's cellCount(line) cells, for loops over many cells; null for a line
    // outside the section.
    const Span* lineSpans(qsizetype line) const
    {
        return line < 0 || line >= lineCount() ? nullptr : m_cells.constData() + lineStart(line);
    }
    // Empty for a cell outside the section.
    QByteArrayView cell(qsizetype line, qsizetype k) const
    {
        const Span s = span(line, k);
        return QByteArrayView(m_text.constData() + s.at, s.size);
    }
    // The bytes the spans point into.
    const QByteArray& text() const { return m_text; }
    // The cells of one line as their own byte arrays; empty outside the section.
    QList<QByteArray> line(qsizetype line) const;

private:
    qsizetype lineStart(qsizetype line) const { return line == 0 ? 0 : m_lineEnds[line - 1]; }

    QByteArray m_text;
    QList<Span> m_cells;
    QList<qsizetype> m_lineEnds; // one per line: the index in m_cells after its last cell
};

// The sections that the editor reads: archive record, main components, change records.
enum class ArchivePart : int {
    Record = 0,
    Components,
    Changes,
};
inline constexpr int kArchivePartCount = 3;

// The first three sections of an archive text, each absent when the text has no such section.
struct ArchiveSections
{
    std::array<std::optional<ArchiveSection>, kArchivePartCount> parts;

    const std::optional<ArchiveSection>& part(ArchivePart p) const { return parts[static_cast<int>(p)]; }
};

// Reads an archive file's bytes: the text up to the first zero byte, its sections separated
// by "[&0&]". Sections after the third are ignored. The sections share `fileBytes`.
ArchiveSections ParseArchiveText(const QByteArray& fileBytes);
// The same for bytes the sections cannot share: they keep a copy.
ArchiveSections ParseArchiveText(QByteArrayView fileBytes);

// The three values of a device's index that the client appends to the archive record as the
// fields "部件数量", "变更数量" and "查看密码": how many components and change records a scan
// shows, and the view password.
struct ScanSettings
{
    QByteArray componentsShown;
    QByteArray changesShown;
    QByteArray viewPassword;
};

// A table section: its title row and its data rows.
struct ArchiveTable
{
    QList<QByteArray> titles;
    QList<QList<QByteArray>> rows;
};

// What an archive text holds, field by field.
struct ArchiveContent
{
    QList<QByteArray> recordNames;
    QList<QByteArray> recordValues; // value i belongs to name i; a missing value is empty
    ArchiveTable components;
    ArchiveTable changes;
    std::optional<ScanSettings> scan; // appended to the record when present (the client's uploads)
};

// The archive text of `content`. Section 1: the names joined by "\t" (then, with `scan`,
// "\t部件数量\t变更数量\t查看密码"), "\r\n", one value per name, each followed by "\t" (then,
// with `scan`, its three values joined by "\t"). Sections 2 and 3: the title row joined by
// "\t", then each data row after "\r\n" with "\t" after every cell. Empty values and data
// cells are written as one blank; names and titles as they are. Every section ends with
// "[&0&]".
QByteArray WriteArchiveText(const ArchiveContent& content);

// The record fields, component titles and change-record titles a new archive starts with,
// with the device's name and number filled in as fields 0 and 1 and both tables empty. The
// label reads field 7 (commissioning date) and field 13 (the person responsible).
ArchiveContent StandardArchive(const QByteArray& name, const QByteArray& number);

// An archive text without the three scan fields, and their values when it had them.
struct ScanFieldsTaken
{
    QByteArray content;               // every other byte as it was
    std::optional<ScanSettings> scan; // the values as written, uncleaned
};

// Takes the three scan fields out of an archive text: the names line loses its last three
// names, the values line everything from the first of their values on; every other byte stays.
// A text whose names line does not end with those three names is returned whole, without
// values; a values line with fewer values than the names before the three is kept whole, and
// there are no values either.
ScanFieldsTaken TakeScanFields(QByteArrayView archive);

} // namespace korvane
