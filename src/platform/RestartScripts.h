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

// The batch script that waits until the old executable can be deleted (the client has ended;
// two minutes at the most), then renames "up.tem" to its name, starts it and deletes itself;
// lines joined by CR LF. Every name is quoted, so that a line names that file and no other.
std::string FillBatchTemplate(const BatchScriptNames& names);

// `text` as one single-quoted word of a POSIX shell.
std::string ShellQuote(std::string_view text);

// The POSIX restart script: it waits until process `processId` has ended (two minutes at the
// most), renames `replacement` over `executable` (one rename in the same folder, so the
// executable is never missing or torn), starts it in `workingDirectory`, and removes what is
// left: the replacement when the rename failed, the downloaded `staging` file and itself.
std::string PosixRestartScript(long processId, std::string_view workingDirectory, std::string_view replacement,
                               std::string_view executable, std::string_view staging, std::string_view script);

} // namespace korvane::platform
