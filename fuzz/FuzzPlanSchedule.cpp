// Feeds the input to PlanSchedule::parse as a task type and a task time, split at the first
// "[&1&]" (the plan item's field separator), and checks every number it accepts lies in 0-59.
#include "FuzzInput.h"
#include "handlers/PlanSchedule.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = korvane::fuzz::Bytes(data, size);
    const qsizetype cut = bytes.indexOf("[&1&]");
    const QByteArrayView type = cut < 0 ? bytes : bytes.first(cut);
    const QByteArrayView time = cut < 0 ? QByteArrayView() : bytes.sliced(cut + 5);
    if (const auto schedule = korvane::server::PlanSchedule::parse(type, time)) {
        for (const int number : schedule->numbers) {
            if (number < 0 || number > 59)
                std::abort();
        }
    }
    return 0;
}
