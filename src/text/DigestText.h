#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace korvane {

// The MD5 digest of `bytes` as 32 lower-case hexadecimal digits (ASCII, so also GBK).
QByteArray DigestText(QByteArrayView bytes);

} // namespace korvane
