#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Whole-buffer zlib compression and decompression. Decompression and the compression of
// larger messages use libdeflate, whose one-call coder is two to three times faster than
// zlib's streaming one there; below kSmallMessage bytes a reused zlib stream compresses
// faster (measured: libdeflate's per-call set-up dominates a 100-byte message), so small
// messages go through zlib. Either way the output is an ordinary zlib stream that any zlib
// reads. One coder of each kind per thread, since setting one up costs more than coding a
// small message.
namespace korvane::oneshot {

// Messages shorter than this are compressed with zlib, longer ones with libdeflate.
inline constexpr qsizetype kSmallMessage = 2048;

// The most bytes compress() may write for `inputSize` bytes of input.
qsizetype compressBound(qsizetype inputSize);

// Compresses `input` at level 6 into `out` (at least compressBound(input.size()) bytes).
// Returns the number of bytes written.
qsizetype compress(QByteArrayView input, char* out, qsizetype outCapacity);

// Decompresses the zlib stream at the start of `input`; bytes after its end are ignored.
// `expected` is the size the sender stated, tried first; the output may be up to `capacity`
// bytes. The result is empty when the stream is damaged, cut short or would exceed `capacity`.
QByteArray decompress(QByteArrayView input, qsizetype expected, qsizetype capacity);

} // namespace korvane::oneshot
