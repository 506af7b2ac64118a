#pragma once

#include "accounts/FormOutcome.h"

#include <QString>

#include <optional>

namespace korvane {

class ConfigFile;
class Session;

// The server address and port as the settings form shows and takes them: texts, unchanged.
struct ServerSettingsInput
{
    QString host;
    QString port;
};

// The stored "server" / "ip" and "server" / "port" texts, as they are in config.ini.
ServerSettingsInput ReadServerSettings(const ConfigFile& config);

// Refuses a port that does not read as 1 to 65535 (a text without leading digits reads as 0)
// and then writes nothing. Otherwise writes both texts as typed and reloads the server address,
// which puts the default host in place of an empty one and rewrites the port as a plain
// number; the connection keeper's next attempt uses the new address. A configuration file that
// cannot be written is refused too, and the address in use stays as it was.
std::optional<Refusal> ApplyServerSettings(const ServerSettingsInput& input, ConfigFile& config, Session& session);

} // namespace korvane
