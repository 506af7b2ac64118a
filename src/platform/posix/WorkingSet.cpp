#include "platform/WorkingSet.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvane::platform {

void TrimWorkingSet()
{
#if defined(__GLIBC__)
    // glibc keeps freed heap pages; hand them back as the working-set trim does elsewhere.
    malloc_trim(0);
#endif
}

} // namespace korvane::platform
