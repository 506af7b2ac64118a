// Feeds the input as the text of a "登录" reply to ParseLoginReply.
#include "FuzzInput.h"
#include "accounts/LoginRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)korvane::ParseLoginReply(korvane::fuzz::Bytes(data, size));
    return 0;
}
