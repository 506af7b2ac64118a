#include "WideText.h"

#include <windows.h>

namespace korvane::platform::windows {

std::optional<std::wstring> ToWide(std::string_view text, unsigned codePage)
{
    if (text.empty())
        return std::wstring();
    const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::wstring wide(std::size_t(size), L'\0');
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), size) != size)
        return std::nullopt;
    return wide;
}

std::optional<std::string> FromWide(std::wstring_view text, unsigned codePage)
{
    if (text.empty())
        return std::string();
    // UTF-8 takes neither a default character nor WC_NO_BEST_FIT_CHARS; it fails on a lone
    // surrogate with WC_ERR_INVALID_CHARS instead.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int size =
        WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(std::size_t(size), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), bytes.data(), size, nullptr, usedDefaultOut)
            != size
        || usedDefault)
        return std::nullopt;
    // Without best fit, a character missing from the code page still becomes the default
    // character on some systems without saying so: the round trip shows it.
    if (!utf8) {
        const std::optional<std::wstring> back = ToWide(bytes, codePage);
        if (!back || *back != text)
            return std::nullopt;
    }
    return bytes;
}

} // namespace korvane::platform::windows
