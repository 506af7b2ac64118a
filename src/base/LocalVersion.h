#pragma once

namespace korvane {

// The client's own version, as it asks the server about updates and answers --version.
inline constexpr const char* kLocalVersion = "v1.2";

} // namespace korvane
