/*
 * Passing -1 for both sizes asks Windows to trim this process's working set.
 */
#include "platform/WorkingSet.h"

#include <windows.h>

namespace korvane::platform {

void TrimWorkingSet()
{
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

} // namespace korvane::platform
