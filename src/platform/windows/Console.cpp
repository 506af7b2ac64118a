#include "platform/Console.h"

#include <cstdio>
#include <windows.h>

namespace korvane::platform {

void UseParentConsole()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE)
        return; // redirected, or a console program: the streams already lead somewhere
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return; // started from Explorer: there is no terminal to answer on
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

} // namespace korvane::platform
