#pragma once

#include <filesystem>

namespace korvane::platform {

// What became of a request to replace the running executable with a downloaded update.
enum class RestartOutcome {
    Started,            // the restart script runs and waits for this process to end
    ExecutableMissing,  // no file at the executable's path: nothing to replace
    NotForThisPlatform, // the download is not a program this platform runs: nothing replaced
    FolderNotWritable,  // the executable's folder is not writable (an installed package)
    Failed,             // the script could not be written or started
};

struct RestartRequest
{
    std::filesystem::path runDirectory; // where the script is written and runs
    std::filesystem::path executable;   // the running executable, replaced by the update
    std::filesystem::path staging;      // the downloaded file, its digest already checked
    long processId = 0;                 // this process, which the script waits for
};

// Checks the downloaded file and the executable's folder, then writes and starts the restart
// script without waiting for it. The script replaces the executable once this process has
// ended and starts the new one.
RestartOutcome WriteRestartScript(const RestartRequest& request);

} // namespace korvane::platform
