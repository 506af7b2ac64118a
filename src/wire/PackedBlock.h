#pragma once

#include "wire/Message.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace korvane {

// The wire form of one message: u32 LE magic, u32 LE uncompressed length, one zlib stream
// (level 6). An empty message is the header alone.
inline constexpr std::uint32_t kBlockMagic = 0x033E0F0D;
inline constexpr qsizetype kBlockHeaderSize = 8;

// The largest uncompressed length a block may state. The largest messages of the protocol are
// device indexes of large units (about 10 MB for 100,000 devices); file contents always travel
// in small pieces. A stated length above this is refused rather than honoured with an
// allocation of twice its size.
inline constexpr std::uint32_t kMaxStatedLength = 64u * 1024 * 1024;

// Compresses one message into a block at level 6 (zlib for small messages, libdeflate for the
// others: a valid zlib stream whose bytes may differ from what zlib itself would make). Never
// fails.
QByteArray Pack(QByteArrayView message);

// Unpacks one block. The result is empty on failure: a short block, a wrong magic, a stated
// length N for which 2*N (32-bit) is 0 or negative or above twice kMaxStatedLength, a damaged
// or cut stream, or more than 2*N bytes of output. The output is not compared with N, and
// bytes after the end of the stream are ignored.
QByteArray Unpack(QByteArrayView block);

// Unpacks one arrival and splits it into code (first 4 bytes) and payload (the rest).
Message SplitArrival(QByteArrayView arrival);

// Splits an unpacked message into code (first 4 bytes) and payload (the rest).
Message SplitMessage(const QByteArray& bytes);

} // namespace korvane
