#pragma once

#include <string>

namespace korvane::platform {

// Registers a context-menu entry of the desktop's file manager for files ending in
// `extension`: `caption` shown, `command` run with the file's path. All three are UTF-8. On
// Windows the entry goes under the current user's classes, as `"<command>" "%1"`. Returns
// false where the platform has no such registry or the entry could not be written.
bool RegisterShareMenu(const std::string& extension, const std::string& caption, const std::string& command);

} // namespace korvane::platform
