/*
 * Compresses one archive version using another version as a preset dictionary, and restores it,
 * with zlib-format streams. DeflateAgainst reuses a per-thread deflate stream that is reset before
 * each call. It passes at most the last 32 KiB of the dictionary and finishes the whole input in
 * one deflate call, into a buffer sized by deflateBound. InflateAgainst opens a fresh inflate
 * stream each time and supplies the dictionary only when zlib asks for it. It accepts the result
 * only when the stream ends at exactly the expected size.
 */
#include "store/VersionCodec.h"

#include <zlib.h>

namespace korvane::server {
namespace {

constexpr qsizetype kWindow = 32 * 1024;

// zlib uses only the last window of a dictionary.
QByteArrayView usable(QByteArrayView dictionary)
{
    // Example: a 100 KiB dictionary is cut to its last 32768 bytes, and a 10 KiB one passes whole.
    // Both sides must apply the same cut.
    return dictionary.size() > kWindow ? dictionary.last(kWindow) : dictionary;
}

// One deflate stream per thread, reset for each use: setting one up costs more than
// compressing a small archive.
struct Deflater
{
    // Level 6, a 15-bit window with zlib header and trailer, and memory level 8. ok records
    // whether setup succeeded, so the destructor ends only a stream that began.
    Deflater() { ok = deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (ok)
            deflateEnd(&z);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    z_stream z{};
    bool ok = false;
};

} // namespace

QByteArray DeflateAgainst(QByteArrayView content, QByteArrayView dictionary)
{
    // Each thread gets its own stream, so concurrent saves never share z_stream state. It lives
    // until its thread ends.
    thread_local Deflater deflater;
    z_stream& z = deflater.z;
    if (!deflater.ok || deflateReset(&z) != Z_OK)
        return {};
    const QByteArrayView dict = usable(dictionary);
    // The output is sized with deflateBound and filled by one deflate(Z_FINISH) call. Any result
    // other than Z_STREAM_END gives an empty array.
    QByteArray out(qsizetype(deflateBound(&z, uLong(content.size()))), Qt::Uninitialized);
    // An empty dictionary is not set, so the stream carries no dictionary id and later inflates
    // without one.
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
    if (result != Z_STREAM_END)
        return {};
    // total_out counts from the reset, so it is this call's compressed length.
    out.truncate(qsizetype(z.total_out));
    return out;
}

std::optional<QByteArray> InflateAgainst(QByteArrayView stream, QByteArrayView dictionary, qsizetype size)
{
    // An empty stream cannot hold even the zlib header, so it fails at once, as does a negative
    // size.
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
    // zlib returns Z_NEED_DICT once it has read a dictionary id in the header.
    // inflateSetDictionary rejects a dictionary whose checksum differs, which is how a wrong base
    // version is caught.
    if (result == Z_NEED_DICT) {
        const QByteArrayView dict = usable(dictionary);
        result = inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict.data()), uInt(dict.size()));
        if (result == Z_OK)
            result = inflate(&z, Z_FINISH);
    }
    const qsizetype written = qsizetype(z.total_out);
    // Ended before the checks, so every path after a successful init frees the stream.
    inflateEnd(&z);
    // A stream longer than size fills the spare byte and is rejected, either because it does not
    // end in the buffer or because written exceeds size. A shorter one ends with written below
    // size and is rejected too.
    if (result != Z_STREAM_END || written != size)
        return std::nullopt;
    out.truncate(written);
    return out;
}

} // namespace korvane::server
