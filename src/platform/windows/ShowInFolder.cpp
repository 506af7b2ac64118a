#include "platform/ShowInFolder.h"

#include <windows.h>
#include <shlobj.h>

namespace korvane::platform {

bool ShowInFolder(const std::filesystem::path& file)
{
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
