#include "platform/ShowInFolder.h"

namespace korvane::platform {

bool ShowInFolder(const std::filesystem::path&)
{
    // Linux file managers are reached over the session bus, which the Qt layers above do.
    return false;
}

} // namespace korvane::platform
