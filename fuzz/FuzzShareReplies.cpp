// Feeds the input as a share reply to ParseShareResult and as a "企用" reply to ParseShareUsers.
#include "FuzzInput.h"
#include "sharing/SharePayloads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView payload = korvane::fuzz::Bytes(data, size);
    (void)korvane::ParseShareResult(payload);
    (void)korvane::ParseShareUsers(payload);
    return 0;
}
