/*
 * Does nothing: a POSIX program already has its terminal's streams.
 */
#include "platform/Console.h"

namespace korvane::platform {

void UseParentConsole() {}

} // namespace korvane::platform
