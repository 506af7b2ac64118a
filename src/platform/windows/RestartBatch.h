#pragma once

#include "platform/Restart.h"

#include <filesystem>
#include <functional>

namespace korvane::platform::windows {

// How the restart finds a path's short form: ShortPathOf, or in tests a volume without short
// names.
using ShortPathLookup = std::function<std::filesystem::path(const std::filesystem::path&)>;

// WriteRestartScript with the short-name lookup given.
RestartOutcome WriteRestartScriptWith(const RestartRequest& request, const ShortPathLookup& shortPathOf);

} // namespace korvane::platform::windows
