#include "platform/Restart.h"

#include "platform/ExecutableFormat.h"
#include "platform/RestartScripts.h"

#include <fstream>
#include <string>
#include <system_error>
#include <windows.h>

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

// `text` in code page 936 (GBK), the encoding of the batch script.
std::string ToGbk(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(936, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(936, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The short (8.3) form of `path` (room for 255 characters), or the path itself when the system
// has none.
std::wstring ShortPathOf(const std::wstring& path)
{
    wchar_t buffer[256] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), buffer, 256);
    if (length == 0 || length >= 256)
        return path;
    const std::wstring shortForm(buffer, length);
    return shortForm.find_first_not_of(L" \t") == std::wstring::npos ? path : shortForm;
}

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

RestartOutcome WriteRestartScript(const RestartRequest& request)
{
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

    // The script runs in the run directory (the working directory) and names the staging
    // file, the old executable and itself relative to it.
    BatchScriptNames names;
    names.shortPath = ToGbk(ShortPathOf(request.executable.wstring()));
    names.shortName = ToGbk(ShortPathOf(request.executable.filename().wstring()));
    names.fileName = ToGbk(request.executable.filename().wstring());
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

} // namespace korvane::platform
