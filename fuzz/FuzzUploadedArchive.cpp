// Feeds the input as an uploaded archive ("上完") to StripShownColumns, and checks the shown
// fields it takes out are cleaned: no longer than allowed, without control characters.
#include "FuzzInput.h"
#include "handlers/StrippedArchive.h"

#include <cstdlib>

namespace {

void CheckClean(const QByteArray& value)
{
    if (value.size() > korvane::server::kMaxShownFieldBytes)
        std::abort();
    for (const char c : value) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korvane::server::StrippedArchive stripped =
        korvane::server::StripShownColumns(korvane::fuzz::Bytes(data, size));
    if (stripped.shown) {
        CheckClean(stripped.shown->componentsShown);
        CheckClean(stripped.shown->changesShown);
        CheckClean(stripped.shown->viewPassword);
    }
    return 0;
}
