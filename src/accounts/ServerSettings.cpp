/*
 * Connects the server-settings functions to the settings window: it reads the stored texts and
 * applies confirmed input, showing any refusal in a stop box.
 */
#include "accounts/ServerSettings.h"

#include "base/Prompter.h"

namespace korvane {

ServerSettings::ServerSettings(ConfigFile& config, Session& session, Prompter& prompter)
    : m_config(config), m_session(session), m_prompter(prompter)
{}

ServerSettingsInput ServerSettings::stored() const
{
    return ReadServerSettings(m_config);
}

bool ServerSettings::apply(const ServerSettingsInput& input)
{
    if (const auto refusal = ApplyServerSettings(input, m_config, m_session)) {
        m_prompter.show(refusal->message, box::kStop);
        return false;
    }
    return true;
}

} // namespace korvane
