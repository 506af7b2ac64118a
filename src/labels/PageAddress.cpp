#include "labels/PageAddress.h"

#include "base/ConfigFile.h"
#include "base/ConfigKeys.h"
#include "text/Gbk.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvane {

QByteArray LabelHost(const ConfigFile& config)
{
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252}[A-Za-z0-9])?$"));
    const QByteArray host = config.read(config::kLabelHost);
    if (plainHost.match(QString::fromLatin1(host)).hasMatch())
        return host;
    return kDefaultLabelHost;
}

QByteArray PageAddress(QByteArrayView host, QByteArrayView qrPage)
{
    return "http://" + host.toByteArray() + ':' + QByteArray::number(kLabelPagePort) + "/up/qr/"
           + QUrl::toPercentEncoding(gbk::decode(qrPage)) + ".html";
}

} // namespace korvane
