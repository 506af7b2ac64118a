#include "wire/OneShotZlib.h"

#include <libdeflate.h>
#include <memory>

namespace korvane::oneshot {
namespace {

constexpr int kLevel = 6;
// Deflate cannot expand data by more than this factor, so a stream of n bytes never
// decompresses to more than n * kMaxRatio bytes; no output buffer needs to be larger. This
// keeps a small block that states a huge length from costing a huge allocation.
constexpr qsizetype kMaxRatio = 1032;
constexpr qsizetype kRatioSlack = 64 * 1024;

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
    return qsizetype(libdeflate_zlib_compress_bound(nullptr, std::size_t(inputSize)));
}

qsizetype compress(QByteArrayView input, char* out, qsizetype outCapacity)
{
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
