#include "base/ServerAddress.h"

#include "base/ClientState.h"
#include "base/ConfigFile.h"
#include "text/TextToInteger.h"

namespace korvane {

void LoadServerAddress(ConfigFile& config, ClientState& state)
{
    state.serverHost = config.read(config::kServerIp);
    state.serverPort = TextToInteger(config.read(config::kServerPort));
    if (state.serverHost.isEmpty())
        state.serverHost = kDefaultServerHost;
    if (state.serverPort <= 0)
        state.serverPort = kDefaultServerPort;
    config.write(config::kServerIp, state.serverHost);
    config.write(config::kServerPort, QByteArray::number(state.serverPort));
}

} // namespace korvane
