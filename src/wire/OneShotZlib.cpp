#include "wire/OneShotZlib.h"

#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <zlib.h>

namespace korvane::oneshot {
namespace {

constexpr int kLevel = 6;
// Deflate cannot expand data by more than this factor, so a stream of n bytes never
// decompresses to more than n * kMaxRatio bytes; no output buffer needs to be larger. This
// keeps a small block that states a huge length from costing a huge allocation.
constexpr qsizetype kMaxRatio = 1032;
constexpr qsizetype kRatioSlack = 64 * 1024;

// zlib's deflate at level 6, 15-bit window, memory level 8, reset for each message.
class SmallDeflater
{
public:
    SmallDeflater()
    {
        std::memset(&m_stream, 0, sizeof m_stream);
        m_ready = deflateInit2(&m_stream, kLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~SmallDeflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    SmallDeflater(const SmallDeflater&) = delete;
    SmallDeflater& operator=(const SmallDeflater&) = delete;

    qsizetype run(QByteArrayView input, char* out, qsizetype outCapacity)
    {
        if (!m_ready)
            return 0;
        deflateReset(&m_stream);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        m_stream.avail_in = static_cast<uInt>(input.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(out);
        m_stream.avail_out = static_cast<uInt>(outCapacity);
        return deflate(&m_stream, Z_FINISH) == Z_STREAM_END ? static_cast<qsizetype>(m_stream.total_out) : 0;
    }

private:
    z_stream m_stream;
    bool m_ready = false;
};

struct FreeCompressor
{
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct FreeDecompressor
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_compressor* threadCompressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(libdeflate_alloc_compressor(kLevel));
    return compressor.get();
}

libdeflate_decompressor* threadDecompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

enum class Outcome {
    Done,
    TooSmall,
    Failed
};

Outcome decompressInto(QByteArrayView input, QByteArray& out)
{
    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(threadDecompressor(), input.data(), std::size_t(input.size()), out.data(),
                                      std::size_t(out.size()), nullptr, &produced);
    if (result == LIBDEFLATE_SUCCESS) {
        out.truncate(qsizetype(produced));
        return Outcome::Done;
    }
    return result == LIBDEFLATE_INSUFFICIENT_SPACE ? Outcome::TooSmall : Outcome::Failed;
}

} // namespace

qsizetype compressBound(qsizetype inputSize)
{
    // The larger of the two coders' bounds.
    return qMax(qsizetype(libdeflate_zlib_compress_bound(nullptr, std::size_t(inputSize))),
                qsizetype(::compressBound(uLong(inputSize))));
}

qsizetype compress(QByteArrayView input, char* out, qsizetype outCapacity)
{
    if (input.size() < kSmallMessage) {
        thread_local SmallDeflater deflater;
        return deflater.run(input, out, outCapacity);
    }
    libdeflate_compressor* compressor = threadCompressor();
    if (!compressor)
        return 0;
    return qsizetype(
        libdeflate_zlib_compress(compressor, input.data(), std::size_t(input.size()), out, std::size_t(outCapacity)));
}

QByteArray decompress(QByteArrayView input, qsizetype expected, qsizetype capacity)
{
    if (!threadDecompressor() || capacity <= 0 || input.isEmpty())
        return {};
    const qsizetype possible = input.size() * kMaxRatio + kRatioSlack;
    const qsizetype ceiling = qMin(capacity, possible);
    // The stated size is right for every honest sender; the larger buffer is for the rare
    // message whose sender understated it, which the wire format accepts up to `capacity`.
    const qsizetype first = qBound<qsizetype>(1, expected, ceiling);
    QByteArray out(first, Qt::Uninitialized);
    Outcome outcome = decompressInto(input, out);
    if (outcome == Outcome::TooSmall && first < ceiling) {
        out = QByteArray(ceiling, Qt::Uninitialized);
        outcome = decompressInto(input, out);
    }
    return outcome == Outcome::Done ? out : QByteArray();
}

} // namespace korvane::oneshot
