#pragma once

#include <filesystem>

namespace korvane::platform {

// Opens the file manager on the folder of `file` with the file selected. Returns false where
// the platform has no such service here (the caller then falls back to its own way) or the
// request failed.
bool ShowInFolder(const std::filesystem::path& file);

} // namespace korvane::platform
