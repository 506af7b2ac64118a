#pragma once

namespace korvane::platform {

// Lets a program built for the window system answer on the terminal it was started from (the
// options that print, such as --version). Windows gives such a program no standard streams when
// it is started from a console without redirection: it then attaches to its parent's console.
// Streams already redirected to a file or a pipe are kept. A no-op where every program has its
// terminal's streams.
void UseParentConsole();

} // namespace korvane::platform
