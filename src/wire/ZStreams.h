#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One-call zlib compression and decompression with the parameters of the wire format, over one
// deflate and one inflate stream per thread that are reset instead of set up anew: setting up
// the deflate state costs more than compressing a small message.
namespace korvane::zstreams {

// Compresses `input` as one zlib stream (level 6, 15-bit window, memory level 8, default
// strategy) into `out`, which must hold input.size() / 1000 + input.size() + 1024 bytes.
// Returns the number of bytes written.
qsizetype deflateOnce(QByteArrayView input, char* out, qsizetype outCapacity);

struct InflateResult
{
    QByteArray output;      // empty unless the stream ended within `capacity` bytes of output
    qsizetype consumed = 0; // bytes of input up to the end of the stream
};

// Inflates one zlib stream from the start of `input`. Succeeds when the stream ends and at
// most `capacity` bytes come out; bytes after the end of the stream are not read.
InflateResult inflateOnce(QByteArrayView input, qsizetype capacity);

} // namespace korvane::zstreams
