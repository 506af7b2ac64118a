/*
 * Splits an uploaded archive into the content to store and, when it carries scan fields, their
 * three values cleaned for the device index.
 */
#include "handlers/StrippedArchive.h"

#include "text/Gbk.h"
#include "wire/ArchiveText.h"

namespace korvane::server {
namespace {

QByteArray cleanField(QByteArrayView value)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < value.size()) {
        const int length = gbk::charLength(value.data() + i, value.size() - i);
        // The limit is checked before a character is taken, so a two-byte character that would
        // pass kMaxShownFieldBytes ends the field rather than being cut in half.
        if (out.size() + length > kMaxShownFieldBytes)
            break;
        const auto byte = static_cast<unsigned char>(value[i]);
        // Two-byte characters stay whole; a single byte below 0x20, or 0x7F, is skipped.
        if (length == 2 || (byte >= 0x20 && byte != 0x7F))
            out.append(value.sliced(i, length));
        i += length;
    }
    return out;
}

} // namespace

StrippedArchive StripShownColumns(QByteArrayView archive)
{
    ScanFieldsTaken taken = TakeScanFields(archive);
    StrippedArchive result{std::move(taken.content), std::nullopt};
    if (const std::optional<ScanSettings>& scan = taken.scan) {
        result.shown = ShownFields{cleanField(scan->componentsShown), cleanField(scan->changesShown),
                                   cleanField(scan->viewPassword)};
    }
    return result;
}

} // namespace korvane::server
