#pragma once

namespace korvane {

class ConfigFile;
class Session;

inline constexpr const char* kDefaultServerHost = "127.0.0.1";
inline constexpr int kDefaultServerPort = 20116;

// Reads "server" / "ip" and "port" into the session, falls back to the defaults for an empty host
// and for a port of 0 or below, and writes both back as they are now used. A port above 65535
// is kept; the connection takes it modulo 65536.
void LoadServerAddress(ConfigFile& config, Session& session);

} // namespace korvane
