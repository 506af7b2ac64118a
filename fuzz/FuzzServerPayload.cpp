// Feeds the input as a request payload to the server's field split (with each separator the
// requests use) and reads every field as an identifier with PlainId.
#include "FuzzInput.h"
#include "net/Payload.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace server = korvane::server;
    const QByteArrayView payload = korvane::fuzz::Bytes(data, size);
    for (const QByteArrayView separator :
         {server::kFieldSeparator, server::kPlanFieldSeparator, server::kLineSeparator, QByteArrayView("\t")}) {
        for (const QByteArray& field : server::Fields(payload, separator)) {
            if (server::PlainId(field) < 0)
                std::abort();
        }
    }
    return 0;
}
