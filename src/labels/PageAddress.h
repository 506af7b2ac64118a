#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace korvane {

class ConfigFile;

// The host of the label pages when config.ini names none ([label] host). It does not follow the
// server address: labels stay on the machines for years, and the pages may be served elsewhere.
// A reserved name, so that a label made before the organization set its host can never lead to
// somebody else's site.
inline constexpr char kDefaultLabelHost[] = "labels.korvane.example";
inline constexpr int kLabelPagePort = 8888;

// [label] host of config.ini when it is a plain host name or IPv4 address (letters, digits,
// "." and "-"), else kDefaultLabelHost.
QByteArray LabelHost(const ConfigFile& config);

// The address a device's label encodes: "http://" + host + ":8888/up/qr/" + page + ".html".
// The page name comes from the server: it is written in UTF-8 with every byte other than
// letters, digits and "-._~" percent-encoded, so that any name makes one valid address with the
// name as its last path segment (an ASCII name such as the demo's stays as it is).
QByteArray PageAddress(QByteArrayView host, QByteArrayView qrPage);

} // namespace korvane
