/*
 * Builds and reads the extension exchange's payloads: requests of one name per line and answers of
 * name=value lines. Both parsers split with Lines, which caps the line count. They accept a name
 * only if PlainName finds it non-empty, short enough and made only of lowercase ASCII letters,
 * digits and hyphens.
 */
#include "wire/Extensions.h"

namespace korvane::extensions {
namespace {

bool PlainName(QByteArrayView name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// The payload's lines ("\r\n" or "\n"), at most kMaxLines of them.
QList<QByteArrayView> Lines(QByteArrayView payload)
{
    QList<QByteArrayView> lines;
    // A final "\n" adds no empty line, since the loop ends once the rest is empty: "a\r\nb\n"
    // gives "a" and "b". An empty line in the middle still counts toward kMaxLines.
    while (!payload.isEmpty() && lines.size() < kMaxLines) {
        const qsizetype end = payload.indexOf('\n');
        QByteArrayView line = end < 0 ? payload : payload.first(end);
        payload = end < 0 ? QByteArrayView() : payload.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
    }
    return lines;
}

} // namespace

QList<QByteArray> ParseRequest(QByteArrayView payload)
{
    QList<QByteArray> names;
    for (QByteArrayView line : Lines(payload)) {
        // A repeated name keeps only its first position, and empty lines fail PlainName and are
        // skipped.
        if (PlainName(line) && !names.contains(line))
            names.append(line.toByteArray());
    }
    return names;
}

QByteArray MakeRequest(const QList<QByteArray>& names)
{
    return names.join("\r\n");
}

QMap<QByteArray, QByteArray> ParseAnswer(QByteArrayView payload)
{
    QMap<QByteArray, QByteArray> offered;
    for (QByteArrayView line : Lines(payload)) {
        // Splits at the first '=', so a value may itself contain '='. A later line with the same
        // name replaces the earlier value in the map.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView name = line.first(equals);
        const QByteArrayView value = line.sliced(equals + 1);
        if (PlainName(name) && value.size() <= kMaxValueLength)
            offered.insert(name.toByteArray(), value.toByteArray());
    }
    return offered;
}

QByteArray MakeAnswer(const QMap<QByteArray, QByteArray>& offered)
{
    QByteArray payload;
    // QMap iterates in key order, so the answer's lines come out sorted by name.
    for (auto it = offered.cbegin(); it != offered.cend(); ++it) {
        if (!payload.isEmpty())
            payload += "\r\n";
        payload += it.key() + '=' + it.value();
    }
    return payload;
}

} // namespace korvane::extensions
