#include "platform/ShareMenu.h"

#include <windows.h>

namespace korvane::platform {

// HKEY_CLASSES_ROOT\.<ext>\shell\<caption>\command = "<command>" "%1"
bool RegisterShareMenu(const std::string& extension, const std::string& caption, const std::string& command)
{
    const std::string key = "." + extension + "\\shell\\" + caption + "\\command";
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr)
        != ERROR_SUCCESS)
        return false;
    const std::string value = "\"" + command + "\" \"%1\"";
    const bool ok = RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>(value.size() + 1))
                    == ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

} // namespace korvane::platform
