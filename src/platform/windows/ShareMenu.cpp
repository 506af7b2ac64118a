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

// The key of the entry under the user's classes, and its command's value, for an extension
// with a file type and parts that name no other key; nothing otherwise.
struct EntryKey
{
    std::wstring key;     // Software\Classes\<type>\shell\<caption>
    std::wstring command; // "<command>" "%1"
};

std::optional<EntryKey> EntryKeyOf(const std::string& extension, const std::string& caption, const std::string& command)
{
    if (extension.empty() || caption.empty() || command.empty())
        return std::nullopt;
    const auto wideExtension = windows::ToWide(extension.front() == '.' ? extension : "." + extension, CP_UTF8);
    const auto wideCaption = windows::ToWide(caption, CP_UTF8);
    const auto wideCommand = windows::ToWide(command, CP_UTF8);
    if (!wideExtension || !wideCaption || !wideCommand || wideCaption->find(L'\\') != std::wstring::npos)
        return std::nullopt;
    const std::optional<std::wstring> type = FileTypeOf(*wideExtension);
    if (!type)
        return std::nullopt;
    // The quotes keep a program path with blanks and a file path with two blanks in a row whole.
    return EntryKey{L"Software\\Classes\\" + *type + L"\\shell\\" + *wideCaption, L"\"" + *wideCommand + L"\" \"%1\""};
}

} // namespace

// Writes HKEY_CURRENT_USER\Software\Classes\<type>\shell\<caption>\command = "<command>" "%1".
// The user's own classes need no administrator rights, and Explorer merges them over the
// machine's.
bool RegisterShareMenu(const std::string& extension, const std::string& caption, const std::string& command)
{
    const std::optional<EntryKey> entry = EntryKeyOf(extension, caption, command);
    if (!entry)
        return false;
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, (entry->key + L"\\command").c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const bool written =
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(entry->command.c_str()),
                       DWORD((entry->command.size() + 1) * sizeof(wchar_t)))
        == ERROR_SUCCESS;
    RegCloseKey(handle);
    return written;
}

bool RemoveShareMenu(const std::string& extension, const std::string& caption, const std::string& command)
{
    const std::optional<EntryKey> entry = EntryKeyOf(extension, caption, command);
    if (!entry)
        return true; // no file type, or parts that name no entry: nothing was written
    const std::wstring commandKey = entry->key + L"\\command";
    wchar_t value[2048] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, commandKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size)
            != ERROR_SUCCESS
        || entry->command != value)
        return true; // none there, or another program's
    // The two keys the entry is made of; a key someone added below them keeps the entry.
    RegDeleteKeyW(HKEY_CURRENT_USER, commandKey.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, entry->key.c_str());
    size = sizeof(value);
    return RegGetValueW(HKEY_CURRENT_USER, commandKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size)
           != ERROR_SUCCESS;
}

} // namespace korvane::platform
