/*
 * Turns a message into its wire block and back. Pack writes the 8-byte little-endian header and
 * compresses the message after it. Unpack checks that header and inflates through
 * oneshot::decompress, and the Split functions cut an unpacked message into code and payload.
 */
#include "wire/PackedBlock.h"

#include "wire/OneShotZlib.h"

#include <QtEndian>

#include <cstring>

namespace korvane {
namespace {

void appendLe32(QByteArray& out, std::uint32_t value)
{
    const std::uint32_t le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

std::uint32_t readLe32(const char* p)
{
    return qFromLittleEndian<std::uint32_t>(p);
}

} // namespace

QByteArray Pack(QByteArrayView message)
{
    QByteArray block;
    const auto length = static_cast<std::uint32_t>(message.size());
    // An empty message carries no zlib stream, only the header with length 0.
    if (length == 0) {
        block.reserve(kBlockHeaderSize);
        appendLe32(block, kBlockMagic);
        appendLe32(block, 0);
        return block;
    }
    const qsizetype reserve = oneshot::compressBound(length);
    // Sized for the worst case so the compressor writes straight after the header; the truncate
    // below trims the block to what was written.
    block.resize(kBlockHeaderSize + reserve);
    char* header = block.data();
    const std::uint32_t magic = qToLittleEndian(kBlockMagic);
    const std::uint32_t le = qToLittleEndian(length);
    std::memcpy(header, &magic, 4);
    std::memcpy(header + 4, &le, 4);
    const qsizetype written = oneshot::compress(message, block.data() + kBlockHeaderSize, reserve);
    block.truncate(kBlockHeaderSize + written);
    return block;
}

QByteArray Unpack(QByteArrayView block)
{
    if (block.size() < kBlockHeaderSize || readLe32(block.data()) != kBlockMagic)
        return {};
    const std::uint32_t stated = readLe32(block.data() + 4);
    // The doubling wraps in 32 bits. 40 MB stated gives 80 MB and passes, and 100 MB gives 200 MB
    // and is refused. 0x80000000 wraps to 0 and 0x40000000 to a negative value, and both are
    // refused, as is 0 itself.
    const auto capacity = static_cast<std::int32_t>(stated * 2u);
    if (capacity <= 0 || static_cast<std::uint32_t>(capacity) > 2u * kMaxStatedLength)
        return {};
    return oneshot::decompress(block.sliced(kBlockHeaderSize), stated, capacity);
}

Message SplitArrival(QByteArrayView arrival)
{
    return SplitMessage(Unpack(arrival));
}

Message SplitMessage(const QByteArray& bytes)
{
    Message message;
    message.code = bytes.left(4);
    // Four bytes or fewer leave the payload empty, and an empty message leaves both parts empty.
    if (bytes.size() > 4)
        message.payload = bytes.sliced(4);
    return message;
}

} // namespace korvane
