// Feeds the input as a "设名" reply to DeviceIndex::FromReply, then reads every field of every
// entry, looks the first entry up by its id and searches by the last line's first bytes.
#include "FuzzInput.h"
#include "base/DeviceIndex.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView payload = korvane::fuzz::Bytes(data, size);
    const korvane::DeviceIndex index = korvane::DeviceIndex::FromReply(payload);
    for (qsizetype i = 0; i < index.size(); ++i) {
        const korvane::DeviceEntry entry = index.entry(i);
        for (int f = 0; f < korvane::kDeviceFieldCount; ++f) {
            if (index.field(i, korvane::DeviceField(f)) != entry.fields[f])
                std::abort();
        }
    }
    if (!index.isEmpty() && index.findById(index.entry(0).deviceId()) < 0)
        std::abort();
    (void)index.match(payload.last(std::min<qsizetype>(payload.size(), 4)));
    return 0;
}
