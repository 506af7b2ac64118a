#pragma once

#include "accounts/ServerSettingsInput.h"

namespace korvane {

class ConfigFile;
class Prompter;
class Session;

// The server address settings as the settings window edits them: what config.ini holds, and a
// confirmed change, which the connection keeper's next attempt uses.
class ServerSettings
{
public:
    ServerSettings(ConfigFile& config, Session& session, Prompter& prompter);

    ServerSettingsInput stored() const;
    // Applies `input`; a refusal is shown in a stop box and false returned.
    bool apply(const ServerSettingsInput& input);

private:
    ConfigFile& m_config;
    Session& m_session;
    Prompter& m_prompter;
};

} // namespace korvane
