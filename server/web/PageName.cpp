/*
 * Turns a percent-encoded request path into the GBK page name a device is looked up by. It gives
 * nothing unless the path is the prefix, one plain name and ".html", and the name survives UTF-8
 * decoding, the character screening and a GBK round trip.
 */
#include "web/PageName.h"

#include "text/Gbk.h"

#include <QStringDecoder>
#include <QUrl>

namespace korvane::server {

std::optional<QByteArray> PageNameOfPath(QStringView encodedPath)
{
    const QString prefix = QString::fromLatin1(kPagePathPrefix);
    const QString suffix = QStringLiteral(".html");
    if (!encodedPath.startsWith(prefix) || !encodedPath.endsWith(suffix))
        return std::nullopt;
    const QStringView encoded = encodedPath.sliced(prefix.size(), encodedPath.size() - prefix.size() - suffix.size());
    // This is checked before decoding and, through the loop below, after it too, since "%2F" only
    // becomes '/' once decoded.
    if (encoded.contains(u'/'))
        return std::nullopt;
    const QByteArray utf8 = QByteArray::fromPercentEncoding(encoded.toLatin1());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString name = decoder.decode(utf8);
    if (decoder.hasError() || name.isEmpty() || name.startsWith(u'.'))
        return std::nullopt;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/' || c == u'\\')
            return std::nullopt;
    }
    const QByteArray gbkName = gbk::encode(name);
    // A character GBK cannot write would not round-trip to any stored name.
    if (gbkName.isEmpty() || gbkName.size() > 128 || gbk::decode(gbkName) != name)
        return std::nullopt;
    return gbkName;
}

} // namespace korvane::server
