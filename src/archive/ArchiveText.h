#pragma once

#include "archive/CellGrid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <optional>

namespace korvane {

// One section of an archive text: its "\r\n" lines, each split into its "\t" cells. A line
// that ends in "\t" has no empty cell after it, and a section that ends in "\r\n" no empty
// line after it.
struct ArchiveSection
{
    QList<QList<QByteArray>> lines;
};

// The sections that the editor reads: archive record, main components, change records.
enum class ArchivePart : int
{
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
// by "[&0&]". Sections after the third are ignored.
ArchiveSections ParseArchiveText(QByteArrayView fileBytes);

// The three values that the editor's boxes add to the archive record.
struct ScanSettings
{
    QByteArray componentsShown;
    QByteArray changesShown;
    QByteArray viewPassword;
};

// The archive text of the three grids: the record's names and values (columns 0 and 1), then
// the names "部件数量", "变更数量" and "查看密码" with the values of `scan`; then each table with
// its title row and data rows. An empty value or data cell is written as one blank; every
// record value and every data cell is followed by "\t"; the lines of a table are joined by
// "\r\n"; every section ends with "[&0&]".
QByteArray BuildArchiveText(const CellGrid& record, const CellGrid& components, const CellGrid& changes,
                            const ScanSettings& scan);

} // namespace korvane
