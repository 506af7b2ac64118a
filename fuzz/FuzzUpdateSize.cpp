// Feeds the input as an "更新" payload the way the update download reads it: the size as text,
// shown as a size text, and the percentages of a download of that size.
#include "FuzzInput.h"
#include "text/PayloadText.h"
#include "text/TextToInteger.h"
#include "update/UpdateRules.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const qint64 total = korvane::TextToInteger(korvane::PayloadText(korvane::fuzz::Bytes(data, size)));
    (void)korvane::SizeText(total);
    for (const qint64 received : {qint64(0), total / 2, total, total + 1}) {
        const int percentage = korvane::DownloadPercentage(received, total);
        if (percentage < 0 || percentage > 100)
            std::abort();
    }
    return 0;
}
