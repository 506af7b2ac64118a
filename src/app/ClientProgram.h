#pragma once

#include <cstdio>

namespace korvane {

class Prompter;

// The client program once the application object exists: the run directory becomes the
// working directory, the client's core is made, the start-up runs, and the event loop runs
// until the login window is gone. Every message box goes through `prompter` (the real program
// shows message boxes; a test program answers them from a script). Returns the exit code, 0.
int RunClientProgram(Prompter& prompter);

// What every program of the client sets up first: the application's names, icon and Qt's
// Chinese texts.
void PrepareClientApplication();

// `korvane --remove-share-menu`: removes the file managers' "一键分享" entries that this program's
// starts wrote (an unpacked client has no uninstaller to do it), says so on `out` and returns
// the exit code. Needs the application object, but no window system.
int RemoveClientShareMenus(std::FILE* out);

} // namespace korvane
