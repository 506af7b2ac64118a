#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Whole-buffer zlib compression and decompression with libdeflate, whose one-call coder is
// several times faster than zlib's streaming one. Its output is an ordinary zlib stream that
// any zlib reads; streams made by zlib decompress unchanged. One compressor and one
// decompressor per thread, since setting one up costs more than coding a small message.
namespace korvane::oneshot {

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
