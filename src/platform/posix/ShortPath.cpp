#include "platform/ShortPath.h"

namespace korvane::platform {

std::filesystem::path ShortPathOf(const std::filesystem::path& path)
{
    // POSIX file systems have no second, short name for a file.
    return path;
}

} // namespace korvane::platform
