/*
 * Gives a path's short form from GetShortPathNameW, or the path itself when no usable short form
 * comes back.
 */
#include "platform/ShortPath.h"

#include <windows.h>

namespace korvane::platform {

std::filesystem::path ShortPathOf(const std::filesystem::path& path)
{
    wchar_t buffer[256] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), buffer, 256);
    // Zero means failure; 256 or more is the size the buffer would have needed.
    if (length == 0 || length >= 256)
        return path;
    const std::wstring shortForm(buffer, length);
    if (shortForm.find_first_not_of(L" \t") == std::wstring::npos)
        return path;
    return shortForm;
}

} // namespace korvane::platform
