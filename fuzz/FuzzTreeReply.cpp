// Feeds the input as the text of a "树名" reply to ParseTreeReply.
#include "FuzzInput.h"
#include "browser/OrgTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)korvane::ParseTreeReply(korvane::fuzz::Bytes(data, size));
    return 0;
}
