// Feeds the input to Unpack as one packed block, and repacks what it gives to check the round trip.
#include "FuzzInput.h"
#include "wire/PackedBlock.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray message = korvane::Unpack(korvane::fuzz::Bytes(data, size));
    if (!message.isEmpty() && korvane::Unpack(korvane::Pack(message)) != message)
        std::abort();
    return 0;
}
