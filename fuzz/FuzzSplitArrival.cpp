// Feeds the input to SplitArrival as one arrival (a packed block), and its unpacked bytes to
// SplitMessage; both must split the same way.
#include "FuzzInput.h"
#include "wire/PackedBlock.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView arrival = korvane::fuzz::Bytes(data, size);
    const korvane::Message message = korvane::SplitArrival(arrival);
    const korvane::Message again = korvane::SplitMessage(korvane::Unpack(arrival));
    if (message.code != again.code || message.payload != again.payload)
        std::abort();
    return 0;
}
