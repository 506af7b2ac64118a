#include "handlers/ExtensionHandler.h"

#include "core/ServerOptions.h"
#include "net/Router.h"
#include "net/Session.h"
#include "text/Gbk.h"
#include "wire/Extensions.h"
#include "wire/MessageCodes.h"

namespace korvane::server {
namespace {

// The site of the label pages as the clients should write it into labels: the public address
// when one is given, else the address the pages listen on, its host left out when they listen on
// every address (each client then uses the host it reached this server at).
QByteArray LabelWeb(const ServerOptions& options)
{
    if (!options.webPublicAddress.isEmpty())
        return gbk::encode(options.webPublicAddress);
    const QString host = options.webHost;
    const bool everyAddress = host.isEmpty() || host == QLatin1String("0.0.0.0") || host == QLatin1String("::")
                              || host == QLatin1String("*");
    return (everyAddress ? QByteArray() : gbk::encode(host)) + ':' + QByteArray::number(options.webBoundPort ? options.webBoundPort : options.webPort);
}

} // namespace

void ExtensionHandler::install(Router& router)
{
    if (!m_options.extensions)
        return;
    router.add(code::kExtensions, Access::Anyone, [this](Session& session, QByteArrayView payload) {
        session.send(code::kExtensions, extensions::MakeAnswer(offered(payload)));
    });
}

QMap<QByteArray, QByteArray> ExtensionHandler::offered(QByteArrayView requested) const
{
    QMap<QByteArray, QByteArray> answer;
    for (const QByteArray& name : extensions::ParseRequest(requested)) {
        if (name == extensions::kLabelWeb && m_options.web)
            answer.insert(name, LabelWeb(m_options));
        else if (name == extensions::kHistory || name == extensions::kSearch)
            answer.insert(name, {});
    }
    return answer;
}

} // namespace korvane::server
