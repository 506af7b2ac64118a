/*
 * Settles the server address from the configuration, with defaults, and hands it to the session.
 */
#include "base/ServerAddress.h"

#include "base/ConfigFile.h"
#include "base/Session.h"
#include "text/TextToInteger.h"

namespace korvane {

void LoadServerAddress(ConfigFile& config, Session& session)
{
    ServerEndpoint server{config.read(config::kServerIp), TextToInteger(config.read(config::kServerPort))};
    if (server.host.isEmpty())
        server.host = kDefaultServerHost;
    if (server.port <= 0)
        server.port = kDefaultServerPort;
    // Writing back puts the defaults into a file that lacked them, so the file shows the address
    // actually used.
    config.write(config::kServerIp, server.host);
    config.write(config::kServerPort, QByteArray::number(server.port));
    session.setServer(server);
}

} // namespace korvane
