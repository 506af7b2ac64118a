/*
 * Builds and parses the share messages' payloads: the builders join their fields in order with
 * Joined, and the parsers split on separator::kField.
 */
#include "sharing/SharePayloads.h"

#include "text/Gbk.h"
#include "text/SplitText.h"
#include "wire/Separators.h"

namespace korvane {
QByteArray ShareBeginPayload(const QByteArray& userName, const QByteArray& fileName)
{
    return Joined({userName, fileName});
}

QByteArray ShareDonePayload(const QByteArray& userName, const QByteArray& digest, const QByteArray& path)
{
    return Joined({userName, digest, path});
}

std::optional<QByteArray> ParseShareResult(QByteArrayView payload)
{
    const QList<QByteArrayView> fields = SplitText(payload, separator::kField);
    // Needs at least two fields: the first must equal the GBK bytes of "成功" and the second must be
    // non-empty. For example, "成功", then the separator, then "abc" gives abc; any further fields
    // are ignored.
    if (fields.size() < 2 || fields[0] != QByteArrayView(gbk::encode(u"成功")) || fields[1].isEmpty())
        return std::nullopt;
    return fields[1].toByteArray();
}

QList<QByteArray> ParseShareUsers(QByteArrayView payload)
{
    QList<QByteArray> names;
    for (const QByteArrayView name : SplitText(payload, separator::kField)) {
        // "@all" is dropped; every other field SplitText yields is kept, in order.
        if (name != QByteArrayView("@all"))
            names.append(name.toByteArray());
    }
    return names;
}

QByteArray ShareMessagePayload(const QByteArray& userName, const QByteArray& recipients, const QByteArray& content,
                               const QByteArray& fileId, const QByteArray& nickname)
{
    // Five fields in this order: user, recipients, content, file identifier, nickname.
    return Joined({userName, recipients, content, fileId, nickname});
}

} // namespace korvane
