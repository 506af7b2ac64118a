// Stands in for the client in the restart test: when started, it writes its own path (UTF-8)
// to "started.txt" beside itself and ends. Started with "hold" it is the old client still
// running instead: it writes nothing and ends once "release.txt" appears beside it (or after a
// minute, so a broken test leaves no process behind).
#include <fstream>
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    wchar_t buffer[1024] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 1024);
    std::wstring self(buffer, length);
    const std::wstring folder = self.substr(0, self.find_last_of(L'\\'));
    if (argc > 1 && std::wstring(argv[1]) == L"hold") {
        const std::wstring release = folder + L"\\release.txt";
        for (int i = 0; i < 600 && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(100);
        return 0;
    }
    char utf8[4096] = {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, self.c_str(), int(self.size()), utf8, sizeof(utf8), nullptr, nullptr);
    const std::wstring marker = folder + L"\\started.txt";
    std::ofstream out(marker.c_str(), std::ios::binary);
    out.write(utf8, size);
    return out ? 0 : 1;
}
