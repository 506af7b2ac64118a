#pragma once

#include <string>
#include <string_view>

namespace korvane::platform {

// The names the Windows restart script is filled with, as bytes of the system's code page.
struct BatchScriptNames
{
    std::string shortPath; // the short (8.3) form of the executable's full path, or the path
    std::string shortName; // the short form of the executable's file name alone, or the name
    std::string fileName;  // the executable's file name
};

// The batch script that waits a moment, deletes the old executable, renames "up.tem" to its
// name, starts it and deletes itself: eight lines joined by CR LF. The placeholders are
// replaced in order, each at its first occurrence. A name on the "del" line that still has a
// blank or another character cmd.exe splits or interprets (no short form exists) is quoted, so
// that the line deletes that file and no other.
std::string FillBatchTemplate(const BatchScriptNames& names);

// `text` as one single-quoted word of a POSIX shell.
std::string ShellQuote(std::string_view text);

// The POSIX restart script: it waits until process `processId` has ended, renames
// `replacement` over `executable` (one rename in the same folder, so the executable is never
// missing or torn), starts it in `workingDirectory` and removes itself (`script`).
std::string PosixRestartScript(long processId, std::string_view workingDirectory, std::string_view replacement,
                               std::string_view executable, std::string_view script);

} // namespace korvane::platform
