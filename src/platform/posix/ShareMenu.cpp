#include "platform/ShareMenu.h"

namespace korvane::platform {

bool RegisterShareMenu(const std::string&, const std::string&, const std::string&)
{
    // Desktop file managers here have no per-extension registry the client may write to.
    return false;
}

bool RemoveShareMenu(const std::string&, const std::string&, const std::string&)
{
    return true; // nothing was written
}

} // namespace korvane::platform
