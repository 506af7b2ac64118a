// Feeds the input as a "设名" reply to DeviceIndex::FromReply and checks its entries against the
// reply split with SplitText (lines at "\r\n", fields at tabs, lines of seven fields kept, in
// order); then reads every field of every entry, looks the first entry up by its id, searches by
// the last line's first bytes and replaces a field.
#include "FuzzInput.h"
#include "base/DeviceIndex.h"
#include "text/PayloadText.h"
#include "text/SplitText.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView payload = korvane::fuzz::Bytes(data, size);
    korvane::DeviceIndex index = korvane::DeviceIndex::FromReply(payload);
    qsizetype expected = 0;
    for (QByteArrayView line : korvane::SplitText(korvane::PayloadText(payload), "\r\n")) {
        const QList<QByteArrayView> fields = korvane::SplitText(line, "\t");
        if (fields.size() != korvane::kDeviceFieldCount)
            continue;
        if (expected >= index.size())
            std::abort();
        for (int f = 0; f < korvane::kDeviceFieldCount; ++f) {
            if (index.field(expected, korvane::DeviceField(f)) != fields[f])
                std::abort();
        }
        ++expected;
    }
    if (expected != index.size())
        std::abort();
    for (qsizetype i = 0; i < index.size(); ++i) {
        const korvane::DeviceEntry entry = index.entry(i);
        for (int f = 0; f < korvane::kDeviceFieldCount; ++f) {
            if (index.field(i, korvane::DeviceField(f)) != entry.fields[f])
                std::abort();
        }
    }
    if (!index.isEmpty() && index.findById(index.entry(0).deviceId()) < 0)
        std::abort();
    const QByteArrayView tail = payload.last(std::min<qsizetype>(payload.size(), 4));
    (void)index.match(tail);
    if (!index.isEmpty()) {
        const qsizetype last = index.size() - 1;
        const korvane::DeviceEntry before = index.entry(last);
        index.setField(last, korvane::DeviceField::ViewPassword, tail);
        for (int f = 0; f < korvane::kDeviceFieldCount; ++f) {
            const bool edited = f == int(korvane::DeviceField::ViewPassword);
            if (index.field(last, korvane::DeviceField(f)) != (edited ? tail : QByteArrayView(before.fields[f])))
                std::abort();
        }
    }
    return 0;
}
