#pragma once

#include <cstdio>
#include <optional>

namespace korvane {

// `korvane --version` and `korvane --help` answer on the terminal before any window system is
// touched, so they work over ssh and in scripts without a display. Only a lone option counts:
// any other command line is the path of a file handed to the client. Returns the exit code when
// the command line was one of them, nothing otherwise.
std::optional<int> AnswerTerminalOption(int argc, const char* const* argv, std::FILE* out);

// Whether the command line is the lone option --remove-share-menu (see RemoveClientShareMenus).
bool AsksToRemoveShareMenu(int argc, const char* const* argv);

// Whether the command line is one of the lone options that answer on the terminal.
bool IsTerminalOption(int argc, const char* const* argv);

} // namespace korvane
