#include "platform/ShareMenu.h"

#include "WideText.h"

#include <optional>
#include <windows.h>

namespace korvane::platform {
namespace {

// The file type named by the default value of HKEY_CLASSES_ROOT\<extension> (the merged view of
// the machine's and the user's classes), or nothing when the extension has none.
std::optional<std::wstring> FileTypeOf(const std::wstring& extension)
{
    wchar_t type[256] = {};
    DWORD size = sizeof(type);
    if (RegGetValueW(HKEY_CLASSES_ROOT, extension.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, type, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring name(type);
    // A type that is empty or would step into other keys names nothing we may write under.
    if (name.empty() || name.find(L'\\') != std::wstring::npos)
        return std::nullopt;
    return name;
}

} // namespace

// Writes HKEY_CURRENT_USER\Software\Classes\<type>\shell\<caption>\command = "<command>" "%1".
// The user's own classes need no administrator rights, and Explorer merges them over the
// machine's; the quotes keep a program path with blanks and a file path with two blanks in a
// row whole.
bool RegisterShareMenu(const std::string& extension, const std::string& caption, const std::string& command)
{
    if (extension.empty() || caption.empty() || command.empty())
        return false;
    const auto wideExtension = windows::ToWide(extension.front() == '.' ? extension : "." + extension, CP_UTF8);
    const auto wideCaption = windows::ToWide(caption, CP_UTF8);
    const auto wideCommand = windows::ToWide(command, CP_UTF8);
    if (!wideExtension || !wideCaption || !wideCommand || wideCaption->find(L'\\') != std::wstring::npos)
        return false;
    const std::optional<std::wstring> type = FileTypeOf(*wideExtension);
    if (!type)
        return false;

    const std::wstring key = L"Software\\Classes\\" + *type + L"\\shell\\" + *wideCaption + L"\\command";
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const std::wstring value = L"\"" + *wideCommand + L"\" \"%1\"";
    const bool written = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                        DWORD((value.size() + 1) * sizeof(wchar_t)))
                         == ERROR_SUCCESS;
    RegCloseKey(handle);
    return written;
}

} // namespace korvane::platform
