// Feeds the input as a "计取" reply to ParsePlanItems and as a "用一" reply to ParsePlanUsers.
#include "FuzzInput.h"
#include "plans/PlanPayloads.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView payload = korvane::fuzz::Bytes(data, size);
    (void)korvane::ParsePlanItems(payload);
    (void)korvane::ParsePlanUsers(payload);
    return 0;
}
