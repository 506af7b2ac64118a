#include "store/VersionCodec.h"

#include <zlib.h>

namespace korvane::server {
namespace {

constexpr qsizetype kWindow = 32 * 1024;

// zlib uses only the last window of a dictionary.
QByteArrayView usable(QByteArrayView dictionary)
{
    return dictionary.size() > kWindow ? dictionary.last(kWindow) : dictionary;
}

} // namespace

QByteArray DeflateAgainst(QByteArrayView content, QByteArrayView dictionary)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    const QByteArrayView dict = usable(dictionary);
    QByteArray out(qsizetype(deflateBound(&z, uLong(content.size()))), Qt::Uninitialized);
    int result = dict.isEmpty()
                     ? Z_OK
                     : deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict.data()), uInt(dict.size()));
    if (result == Z_OK) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        z.avail_in = uInt(content.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        result = deflate(&z, Z_FINISH);
    }
    const qsizetype written = qsizetype(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}

std::optional<QByteArray> InflateAgainst(QByteArrayView stream, QByteArrayView dictionary, qsizetype size)
{
    if (size < 0 || stream.isEmpty())
        return std::nullopt;
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK)
        return std::nullopt;
    QByteArray out(size + 1, Qt::Uninitialized); // one byte more shows a stream that is too long
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    int result = inflate(&z, Z_FINISH);
    if (result == Z_NEED_DICT) {
        const QByteArrayView dict = usable(dictionary);
        result = inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict.data()), uInt(dict.size()));
        if (result == Z_OK)
            result = inflate(&z, Z_FINISH);
    }
    const qsizetype written = qsizetype(z.total_out);
    inflateEnd(&z);
    if (result != Z_STREAM_END || written != size)
        return std::nullopt;
    out.truncate(written);
    return out;
}

} // namespace korvane::server
