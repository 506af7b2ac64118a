/*
 * Reads the server address texts from the configuration and stores a confirmed change, converting
 * between strings and GBK bytes. It reloads the address in use only after a valid change is fully
 * written.
 */
#include "accounts/ServerSettingsInput.h"

#include "base/ConfigFile.h"
#include "base/ServerAddress.h"
#include "text/Gbk.h"
#include "text/TextToInteger.h"

#include <QDir>

namespace korvane {

ServerSettingsInput ReadServerSettings(const ConfigFile& config)
{
    return {gbk::decode(config.read(config::kServerIp)), gbk::decode(config.read(config::kServerPort))};
}

std::optional<Refusal> ApplyServerSettings(const ServerSettingsInput& input, ConfigFile& config, Session& session)
{
    const QByteArray port = gbk::encode(input.port);
    const int portNumber = TextToInteger(port);
    // The port is checked before any write, so a text such as "abc", which reads as 0, leaves the
    // file untouched.
    if (portNumber <= 0 || portNumber > 65535)
        return Refusal{QStringLiteral(u"服务器端口设置应该在1-65535之间，请检查")};
    // A failed write is told: the user would otherwise believe the new address is kept.
    const bool written =
        config.write(config::kServerIp, gbk::encode(input.host)) && config.write(config::kServerPort, port);
    if (!written)
        return Refusal{QStringLiteral(u"服务器设置未能保存，无法写入配置文件：\n")
                       + QDir::toNativeSeparators(config.path())};
    // The address is reloaded only after both writes succeed, so the session never takes a
    // half-written address.
    LoadServerAddress(config, session);
    return std::nullopt;
}

} // namespace korvane
