/*
 * Splits text payloads into copied fields, joins fields with a separator, and reads wire
 * identifiers as plain positive decimals.
 */
#include "net/Payload.h"

#include "text/SplitText.h"

namespace korvane::server {

QList<QByteArray> Fields(QByteArrayView payload, QByteArrayView separator)
{
    QList<QByteArray> fields;
    for (const QByteArrayView piece : SplitText(PayloadText(payload), separator))
        fields.append(piece.toByteArray());
    return fields;
}

QByteArray Join(const QList<QByteArray>& parts, QByteArrayView separator)
{
    QByteArray out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

qint64 PlainId(QByteArrayView text)
{
    // At most 18 digits always fit in qint64; a leading zero, "0" included, yields 0, while "42"
    // yields 4*10+2.
    if (text.isEmpty() || text.size() > 18 || text[0] == '0')
        return 0;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace korvane::server
