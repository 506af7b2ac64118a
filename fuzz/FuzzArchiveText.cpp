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

    korvane::ArchiveContent content;
    if (const auto& record = sections.part(korvane::ArchivePart::Record); record && !record->lines.isEmpty()) {
        content.recordNames = record->lines[0];
        if (record->lines.size() > 1)
            content.recordValues = record->lines[1];
    }
    content.scan = taken.scan;
    (void)korvane::WriteArchiveText(content);
    return 0;
}
