/*
 * Makes server text into file names: SafeFileName replaces separator and wildcard bytes in GBK
 * text, and SafePathName decodes that result and replaces what file systems refuse.
 */
#include "text/SafeFileName.h"

#include "text/Gbk.h"

#include <QRegularExpression>

namespace korvane {

QByteArray SafeFileName(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    qsizetype pos = 0;
    while (pos < out.size()) {
        const int length = gbk::charLength(out.constData() + pos, out.size() - pos);
        // Only single-byte characters are checked, so a trail byte such as 0x5C inside a
        // double-byte character stays.
        if (length == 1) {
            switch (out[pos]) {
            case '/':
            case '\\':
            case '*':
            case '?':
            case '<':
            case '>':
                out[pos] = '-';
                break;
            default:
                break;
            }
        }
        pos += length;
    }
    return out;
}

QString SafePathName(QByteArrayView text)
{
    QString name = gbk::decode(SafeFileName(text));
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c == u':' || c == u'"' || c == u'|' || c == u'\x7f')
            c = u'-';
    }
    // Windows drops trailing dots and blanks; do it here so that two names cannot collide there.
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    // A name of only dots or blanks, such as "." or "..", is empty by here.
    if (name.isEmpty())
        return QStringLiteral("-");
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Example: "nul.txt" matches and becomes "_nul.txt"; "nullx" does not match.
    if (reserved.match(name).hasMatch())
        name.prepend(u'_');
    return name;
}

} // namespace korvane
