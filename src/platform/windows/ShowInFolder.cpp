#include "platform/ShowInFolder.h"

#include <shlobj.h>
#include <windows.h>

namespace korvane::platform {

bool ShowInFolder(const std::filesystem::path& given)
{
    // The shell parses only "\\" as a separator; paths may come with "/" (as Qt writes them).
    std::filesystem::path file = given;
    file.make_preferred();
    // An empty path would name the desktop itself, and the shell opens a folder even for a
    // file that is gone: only an existing file is shown.
    if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(file.c_str());
    if (!item)
        return false;
    const bool comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    const bool shown = SUCCEEDED(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
    ILFree(item);
    if (comStarted)
        CoUninitialize();
    return shown;
}

} // namespace korvane::platform
