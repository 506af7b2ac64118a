/*
 * Wraps zlib in two classes that each own one stream, set up in the constructor and reset before
 * every call. deflateOnce and inflateOnce keep one of each per thread, so calls on a thread reuse
 * that state. Deflater compresses all input in one Z_FINISH call into the caller's buffer and
 * reports 0 on any failure. Inflater grows its output by doubling up to a capacity and returns an
 * empty result unless the stream ends within it.
 */
#include "wire/ZStreams.h"

#include <cstring>
#include <zlib.h>

namespace korvane::zstreams {
namespace {

constexpr int kLevel = 6;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
// Output is allocated up front up to this size, and grown beyond it only as data comes out, so
// that a large stated length costs memory only when the data is really there.
constexpr qsizetype kInitialOutput = 256 * 1024;

class Deflater
{
public:
    Deflater()
    {
        std::memset(&m_stream, 0, sizeof m_stream);
        // If setup fails, m_ready stays false and run returns 0 without touching the stream.
        m_ready = deflateInit2(&m_stream, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    qsizetype run(QByteArrayView input, char* out, qsizetype outCapacity)
    {
        if (!m_ready)
            return 0;
        // The reset clears the previous call's totals, so total_out counts only this input.
        deflateReset(&m_stream);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        m_stream.avail_in = static_cast<uInt>(input.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(out);
        m_stream.avail_out = static_cast<uInt>(outCapacity);
        const int status = deflate(&m_stream, Z_FINISH);
        // Only Z_STREAM_END means all input fit; a buffer too small ends with another status, and
        // so with 0.
        return status == Z_STREAM_END ? static_cast<qsizetype>(m_stream.total_out) : 0;
    }

private:
    z_stream m_stream;
    bool m_ready = false;
};

class Inflater
{
public:
    Inflater()
    {
        std::memset(&m_stream, 0, sizeof m_stream);
        m_ready = inflateInit2(&m_stream, kWindowBits) == Z_OK;
    }
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    InflateResult run(QByteArrayView input, qsizetype capacity)
    {
        InflateResult result;
        if (!m_ready || capacity <= 0)
            return result;
        inflateReset(&m_stream);
        // Starts at the larger of 256 KiB and four times the input, capped by capacity: 10 KB of
        // input with a capacity of 1 MiB starts at 256 KiB.
        QByteArray out(qMin(capacity, qMax<qsizetype>(kInitialOutput, input.size() * 4)), Qt::Uninitialized);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        m_stream.avail_in = static_cast<uInt>(input.size());
        qsizetype produced = 0;
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            m_stream.avail_out = static_cast<uInt>(out.size() - produced);
            const int status = inflate(&m_stream, Z_FINISH);
            // avail_out is measured against the whole buffer, so this counts every byte written so
            // far, not just this round's.
            produced = out.size() - m_stream.avail_out;
            if (status == Z_STREAM_END) {
                out.truncate(produced);
                result.output = std::move(out);
                result.consumed = input.size() - m_stream.avail_in;
                return result;
            }
            const bool outputFull = m_stream.avail_out == 0;
            // Room left in the output without the stream ending means the input ran out or is
            // damaged; only a full buffer justifies growing.
            if (!outputFull || (status != Z_BUF_ERROR && status != Z_OK))
                return result; // damaged, or cut short
            if (out.size() >= capacity)
                return result; // more than the capacity would come out
            // Doubles but stops at capacity: 256 KiB with a capacity of 300 KiB grows once to 300
            // KiB, and if that fills too the next pass gives up.
            out.resize(qMin(capacity, out.size() * 2));
        }
    }

private:
    z_stream m_stream;
    bool m_ready = false;
};

} // namespace

qsizetype deflateOnce(QByteArrayView input, char* out, qsizetype outCapacity)
{
    // One per thread, so threads never share a stream.
    thread_local Deflater deflater;
    return deflater.run(input, out, outCapacity);
}

InflateResult inflateOnce(QByteArrayView input, qsizetype capacity)
{
    thread_local Inflater inflater;
    return inflater.run(input, capacity);
}

} // namespace korvane::zstreams
