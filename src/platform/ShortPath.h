#pragma once

#include <filesystem>

namespace korvane::platform {

// The short (8.3) form of `path`, with room for 255 characters, or `path` itself where the
// system gives none: the file does not exist, the volume keeps no short names, the answer is
// longer or blank, or the platform has no such names.
std::filesystem::path ShortPathOf(const std::filesystem::path& path);

} // namespace korvane::platform
