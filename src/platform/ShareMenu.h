#pragma once

#include <string>

namespace korvane::platform {

// Registers a context-menu entry of the desktop's file manager for files ending in
// `extension`: `caption` shown, `command` run with the file's path. All three are UTF-8. On
// Windows the entry goes under the current user's classes, as `"<command>" "%1"`. Returns
// false where the platform has no such registry or the entry could not be written.
bool RegisterShareMenu(const std::string& extension, const std::string& caption, const std::string& command);

// Removes the entry RegisterShareMenu wrote for `extension` with the same caption and command
// (an unpacked program has no uninstaller to do it). An entry under that caption that runs
// anything else is left alone. Returns false only when an entry of this command is still there
// afterwards.
bool RemoveShareMenu(const std::string& extension, const std::string& caption, const std::string& command);

} // namespace korvane::platform
