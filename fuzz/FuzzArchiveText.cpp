// Feeds the input as an archive file's bytes to ParseArchiveText and TakeScanFields, and
// writes what was read back with WriteArchiveText.
#include "FuzzInput.h"
#include "wire/ArchiveText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = korvane::fuzz::Bytes(data, size);
    const korvane::ArchiveSections sections = korvane::ParseArchiveText(bytes);
    const korvane::ScanFieldsTaken taken = korvane::TakeScanFields(bytes);
    // Only the first section loses bytes: everything from the first separator on is kept.
    const qsizetype firstSeparator = bytes.indexOf("[&0&]");
    if (taken.content.size() > bytes.size()
        || (firstSeparator >= 0 && !taken.content.endsWith(bytes.sliced(firstSeparator))))
        std::abort();

    // Every cell lies inside the bytes it was read from and holds no separator.
    for (const std::optional<korvane::ArchiveSection>& section : sections.parts) {
        if (!section)
            continue;
        for (qsizetype line = 0; line < section->lineCount(); ++line) {
            for (qsizetype k = 0; k < section->cellCount(line); ++k) {
                const korvane::ArchiveSection::Span span = section->span(line, k);
                const QByteArrayView cell = section->cell(line, k);
                if (span.at < 0 || span.size < 0 || span.at + span.size > section->text().size() || cell.contains('\t')
                    || cell.contains("\r\n"))
                    std::abort();
            }
        }
    }

    korvane::ArchiveContent content;
    if (const auto& record = sections.part(korvane::ArchivePart::Record); record && !record->isEmpty()) {
        content.recordNames = record->line(0);
        content.recordValues = record->line(1);
    }
    content.scan = taken.scan;
    (void)korvane::WriteArchiveText(content);
    return 0;
}
