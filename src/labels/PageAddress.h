#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace korvane {

class ConfigFile;

// The host of the label pages when config.ini names none ([label] host). It does not follow the
// server address: labels stay on the machines for years, and the pages may be served elsewhere.
// A reserved name, so that a label made before the organization set its host can never lead to
// somebody else's site.
inline constexpr char kDefaultLabelHost[] = "labels.korvane.example";
inline constexpr int kLabelPagePort = 8888;

// Where the label pages are served: a plain host name or IPv4 address, and a port.
struct LabelSite
{
    QByteArray host = kDefaultLabelHost;
    int port = kLabelPagePort;

    // "HOST:PORT", as config.ini keeps it.
    QByteArray text() const { return host + ':' + QByteArray::number(port); }
    bool operator==(const LabelSite&) const = default;
};

// "HOST" (port 8888) or "HOST:PORT", where HOST is a plain host name or IPv4 address (letters,
// digits, "." and "-") and PORT 1 to 65535; nothing else, so that no configured text can change
// the meaning of the address a label encodes.
std::optional<LabelSite> ParseLabelSite(QByteArrayView text);

// [label] host of config.ini as ParseLabelSite reads it; none when it is missing or not valid.
std::optional<LabelSite> ConfiguredLabelSite(const ConfigFile& config);

// The site the server offers for its own pages (its "label-web" extension, "HOST:PORT" with HOST
// empty when they answer on every address of the server): an empty HOST becomes `serverHost`,
// the host the client connected to.
std::optional<LabelSite> OfferedLabelSite(QByteArrayView offer, QByteArrayView serverHost);

// The address a device's label encodes: "http://" + host + ":" + port + "/up/qr/" + page + ".html".
// The page name comes from the server: it is written in UTF-8 with every byte other than
// letters, digits and "-._~" percent-encoded, so that any name makes one valid address with the
// name as its last path segment (an ASCII name such as the demo's stays as it is).
QByteArray PageAddress(const LabelSite& site, QByteArrayView qrPage);

} // namespace korvane
