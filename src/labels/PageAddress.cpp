/*
 * Parses and checks label page sites and builds the address that a label's QR code encodes.
 * Configured text and server offers both pass through ParseLabelSite, which accepts only a plain
 * host and an optional numeric port.
 */
#include "labels/PageAddress.h"

#include "base/ConfigFile.h"
#include "base/ConfigKeys.h"
#include "text/Gbk.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvane {
namespace {

bool PlainHost(QByteArrayView host)
{
    // From 1 to 253 characters, starting and ending with a letter or digit, with dots and hyphens
    // only inside: "a-b.c" matches, while "-a" and "a b" do not.
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252}[A-Za-z0-9])?$"));
    return plainHost.match(QString::fromLatin1(host)).hasMatch();
}

} // namespace

std::optional<LabelSite> ParseLabelSite(QByteArrayView text)
{
    LabelSite site;
    // The first colon splits the host from the port; a second colon lands among the digits and
    // fails them.
    const qsizetype colon = text.indexOf(':');
    site.host = (colon < 0 ? text : text.first(colon)).toByteArray();
    if (!PlainHost(site.host))
        return std::nullopt;
    if (colon >= 0) {
        const QByteArrayView digits = text.sliced(colon + 1);
        // The five-digit limit keeps toInt in range: "8080" gives 8080, while "0" and "70000" fail
        // the 1 to 65535 check.
        bool ok = !digits.isEmpty() && digits.size() <= 5;
        for (char c : digits)
            ok = ok && c >= '0' && c <= '9';
        const int port = ok ? digits.toInt() : 0;
        if (port < 1 || port > 65535)
            return std::nullopt;
        site.port = port;
    }
    return site;
}

std::optional<LabelSite> ConfiguredLabelSite(const ConfigFile& config)
{
    return ParseLabelSite(config.read(config::kLabelHost));
}

std::optional<LabelSite> OfferedLabelSite(QByteArrayView offer, QByteArrayView serverHost)
{
    if (offer.startsWith(':'))
        return ParseLabelSite(serverHost.toByteArray() + offer.toByteArray());
    return ParseLabelSite(offer);
}

QByteArray PageAddress(const LabelSite& site, QByteArrayView qrPage)
{
    // The page name is decoded from GBK and then percent-encoded as UTF-8.
    return "http://" + site.text() + "/up/qr/" + QUrl::toPercentEncoding(gbk::decode(qrPage)) + ".html";
}

} // namespace korvane
