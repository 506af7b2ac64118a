#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

namespace korvane::server {

// The path prefix of the device pages that labels point to.
inline constexpr char kPagePathPrefix[] = "/up/qr/";

// The page name (GBK, as the device's qrPage) of a request path under kPagePathPrefix, given
// percent-encoded as it came: "/up/qr/" + name + ".html". None when the name is not a plain
// name: empty, longer than 128 bytes, holding "/" or "\" or control characters (also when
// percent-encoded), starting with ".", not valid UTF-8, or not writable in GBK.
std::optional<QByteArray> PageNameOfPath(QStringView encodedPath);

} // namespace korvane::server
