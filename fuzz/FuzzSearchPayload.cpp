// Feeds the input as a "全搜" payload to both sides' readers: the server's request reader and the
// client's answer reader. What they accept must keep their bounds.
#include "FuzzInput.h"
#include "wire/SearchPayload.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace search = korvane::search;
    const QByteArrayView payload = korvane::fuzz::Bytes(data, size);
    if (const auto request = search::ParseRequest(payload)) {
        if (request->tag < 0 || request->tag > search::kMaxTag || request->offset < 0 || request->offset > search::kCap)
            std::abort();
    }
    if (const auto page = search::ParseAnswer(payload)) {
        if (page->hits.size() > search::kPageSize || page->found < 0 || page->cap < 0)
            std::abort();
        for (const search::Hit& hit : page->hits) {
            if (hit.deviceId.isEmpty() || hit.unit <= 0)
                std::abort();
        }
    }
    return 0;
}
