/*
 * Converts between UTF-8 and GBK (code page 936) through a UTF-16 string: ToWide from the source
 * code page, then FromWide to the target. When the first step gives nothing, so does the whole.
 */
#include "platform/GbkCodePage.h"

#include "WideText.h"

#include <windows.h>

namespace korvane::platform {

std::optional<std::string> Utf8ToGbk(std::string_view utf8)
{
    const std::optional<std::wstring> wide = windows::ToWide(utf8, CP_UTF8);
    return wide ? windows::FromWide(*wide, 936) : std::nullopt;
}

std::optional<std::string> GbkToUtf8(std::string_view gbk)
{
    const std::optional<std::wstring> wide = windows::ToWide(gbk, 936);
    return wide ? windows::FromWide(*wide, CP_UTF8) : std::nullopt;
}

} // namespace korvane::platform
