/*
 * Encodes and decodes the search request and answer payloads. Head cuts the leading fields at the
 * field separator and keeps the remainder whole, so the text or the hit lines at the end may
 * themselves contain separators. Count reads every numeric field, and ParseHit reads each hit line
 * of an answer. When an answer is written, LineField turns tabs and line ends in hit fields into
 * spaces.
 */
#include "wire/SearchPayload.h"

#include "text/SplitText.h"
#include "wire/Separators.h"

namespace korvane::search {
namespace {

constexpr QByteArrayView kOk = "ok";
constexpr QByteArrayView kInvalid = "invalid";
// The fields before the hit lines in an answer: tag, offset, status, found, cap and capped.
constexpr int kAnswerHead = 6;

// A whole non-negative decimal number of at most nine digits, else -1.
int Count(QByteArrayView text)
{
    // Nine digits keep the value below 10^9, so the arithmetic below cannot overflow an int. A
    // sign, a space or an empty text gives -1.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArray LineField(QByteArrayView text)
{
    QByteArray field = text.toByteArray();
    for (char& c : field) {
        // A tab or line end left inside a field could otherwise add a column or a line when the
        // answer is read back.
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    }
    return field;
}

// The first `count` fields split off `payload` at "[&0&]", then the rest (separators and all);
// fewer when the payload has fewer separators.
QList<QByteArrayView> Head(QByteArrayView payload, int count)
{
    QList<QByteArrayView> fields;
    // With count 2, "7[&0&]0[&0&]a[&0&]b" gives "7", "0" and "a[&0&]b". A payload with only one
    // separator returns just one field, and callers reject that by its size.
    while (fields.size() < count) {
        const qsizetype at = payload.indexOf(separator::kField);
        if (at < 0)
            return fields;
        fields.append(payload.first(at));
        payload = payload.sliced(at + separator::kField.size());
    }
    fields.append(payload);
    return fields;
}

std::optional<Hit> ParseHit(QByteArrayView line)
{
    const QList<QByteArrayView> f = SplitText(line, separator::kColumn);
    // The department name is empty for a device kept on a department: the split leaves it out.
    if (f.size() != 5 && f.size() != 6)
        return std::nullopt;
    const int unit = Count(f[3]);
    if (f[0].isEmpty() || unit <= 0)
        return std::nullopt;
    return Hit{f[0].toByteArray(), f[1].toByteArray(), f[2].toByteArray(),
               unit, f[4].toByteArray(), f.size() == 6 ? f[5].toByteArray() : QByteArray()};
}

} // namespace

QByteArray MakeRequest(const Request& request)
{
    return Joined({QByteArray::number(request.tag), QByteArray::number(request.offset), request.text});
}

std::optional<Request> ParseRequest(QByteArrayView payload)
{
    const QList<QByteArrayView> f = Head(payload, 2);
    if (f.size() != 3)
        return std::nullopt;
    const int tag = Count(f[0]);
    const int offset = Count(f[1]);
    // Count already limits the tag to nine digits, which is exactly kMaxTag; the offset must also
    // not pass kCap.
    if (tag < 0 || offset < 0 || offset > kCap)
        return std::nullopt;
    return Request{tag, offset, f[2].toByteArray()};
}

QByteArray MakeAnswer(const Page& page)
{
    QByteArray lines;
    for (const Hit& hit : page.hits) {
        if (!lines.isEmpty())
            lines += separator::kLine;
        lines += LineField(hit.deviceId) + '\t' + LineField(hit.number) + '\t' + LineField(hit.name) + '\t'
                 + QByteArray::number(hit.unit) + '\t' + LineField(hit.unitName) + '\t'
                 + LineField(hit.departmentName);
    }
    return Joined({QByteArray::number(page.tag), QByteArray::number(page.offset),
                   page.status == Status::Ok ? kOk : kInvalid, QByteArray::number(page.found),
                   QByteArray::number(page.cap), page.capped ? QByteArrayView("1") : QByteArrayView("0"), lines});
}

std::optional<Page> ParseAnswer(QByteArrayView payload)
{
    const QList<QByteArrayView> f = Head(payload, kAnswerHead);
    if (f.size() != kAnswerHead + 1)
        return std::nullopt;
    Page page;
    page.tag = Count(f[0]);
    page.offset = Count(f[1]);
    page.found = Count(f[3]);
    page.cap = Count(f[4]);
    // Every numeric field must read as a number, and the capped flag must be exactly "0" or "1".
    // Any other head refuses the whole answer.
    if (page.tag < 0 || page.offset < 0 || page.found < 0 || page.cap < 0 || (f[5] != "0" && f[5] != "1"))
        return std::nullopt;
    if (f[2] == kOk)
        page.status = Status::Ok;
    else if (f[2] == kInvalid)
        page.status = Status::Invalid;
    else
        return std::nullopt;
    page.capped = f[5] == "1";
    for (QByteArrayView line : SplitText(f[6], separator::kLine)) {
        // The limit counts hits kept, so lines that fail ParseHit do not use up the page.
        if (page.hits.size() == kPageSize)
            break;
        if (const std::optional<Hit> hit = ParseHit(line))
            page.hits.append(*hit);
    }
    return page;
}

} // namespace korvane::search
