// Feeds the input as a "提示" payload to ShowNotice, shown to a scripted prompter.
#include "FuzzInput.h"
#include "ScriptedPrompter.h"
#include "net/ShowNotice.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvane::ScriptedPrompter prompter;
    korvane::ShowNotice(prompter, korvane::fuzz::Bytes(data, size));
    if (prompter.shown().size() != 1)
        std::abort();
    return 0;
}
