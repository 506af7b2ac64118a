#pragma once

namespace korvane::platform {

// Asks the operating system to give back memory the process does not use now. A no-op where
// the platform has no such service.
void TrimWorkingSet();

} // namespace korvane::platform
