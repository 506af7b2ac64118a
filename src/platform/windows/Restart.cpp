#include "platform/Restart.h"

#include "RestartBatch.h"
#include "WideText.h"
#include "platform/ExecutableFormat.h"
#include "platform/RestartScripts.h"
#include "platform/ShortPath.h"

#include <fstream>
#include <string>
#include <system_error>
#include <windows.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

// Whether a file can be created in `folder` (an installed program's folder usually is not).
bool FolderWritable(const fs::path& folder)
{
    const fs::path probe = folder / L"Restart.probe";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

} // namespace

namespace windows {

RestartOutcome WriteRestartScriptWith(const RestartRequest& given, const ShortPathLookup& shortPathOf)
{
    // Paths may come with "/" (as Qt writes them); the script and the shell want "\\".
    RestartRequest request = given;
    request.runDirectory.make_preferred();
    request.executable.make_preferred();
    request.staging.make_preferred();
    std::error_code error;
    if (!fs::is_regular_file(request.executable, error))
        return RestartOutcome::ExecutableMissing;
    if (!IsNativeExecutableFile(request.staging))
        return RestartOutcome::NotForThisPlatform;
    if (!FolderWritable(request.executable.parent_path()))
        return RestartOutcome::FolderNotWritable;
    // The script renames "up.tem" in its working directory: that must be the executable's folder.
    if (!fs::equivalent(request.executable.parent_path(), request.runDirectory, error))
        return RestartOutcome::Failed;

    // The script is GBK text; a name that code page 936 cannot hold would name another file.
    // The short name is the last part of the full path's short form, so it does not depend on
    // this process's working directory.
    const fs::path shortPath = shortPathOf(request.executable);
    const auto gbkShortPath = FromWide(shortPath.wstring(), 936);
    const auto gbkShortName = FromWide(shortPath.filename().wstring(), 936);
    const auto gbkFileName = FromWide(request.executable.filename().wstring(), 936);
    if (!gbkShortPath || !gbkShortName || !gbkFileName)
        return RestartOutcome::Failed;
    const BatchScriptNames names{*gbkShortPath, *gbkShortName, *gbkFileName};

    const fs::path script = request.runDirectory / L"Restart.bat";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << FillBatchTemplate(names);
        if (!out.flush())
            return RestartOutcome::Failed;
    }

    std::wstring commandLine = L"cmd.exe /c \"" + script.wstring() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        request.runDirectory.c_str(), &startup, &process))
        return RestartOutcome::Failed;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return RestartOutcome::Started;
}

} // namespace windows

RestartOutcome WriteRestartScript(const RestartRequest& request)
{
    return windows::WriteRestartScriptWith(request, ShortPathOf);
}

} // namespace korvane::platform
