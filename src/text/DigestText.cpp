/*
 * Hashes bytes with MD5 and returns the digest as hexadecimal text.
 */
#include "text/DigestText.h"

#include <QCryptographicHash>

namespace korvane {

QByteArray DigestText(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace korvane
