// Feeds a byte stream to BlockReader in cuts: the first input byte says how many cut sizes
// follow (up to 16), each one byte (its value plus one: 1 to 256 bytes); the rest of the input
// is the stream, fed in those sizes over and over. The same stream fed whole must give the same
// messages.
#include "FuzzInput.h"
#include "wire/BlockReader.h"

#include <QList>

#include <algorithm>
#include <cstdlib>

namespace {

// A small keep limit, so that blocks above it (cut out, output not kept) are reached too.
constexpr qsizetype kKeepLimit = 64 * 1024;

QList<QByteArray> Messages(const QList<korvane::ArrivedBlock>& blocks)
{
    QList<QByteArray> messages;
    for (const korvane::ArrivedBlock& block : blocks)
        messages.append(block.message);
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t cutCount = std::min<std::size_t>(data[0] % 17, size - 1);
    QList<qsizetype> cuts;
    for (std::size_t i = 0; i < cutCount; ++i)
        cuts.append(qsizetype(data[1 + i]) + 1);
    const QByteArrayView stream = korvane::fuzz::Bytes(data + 1 + cutCount, size - 1 - cutCount);

    korvane::BlockReader inCuts(kKeepLimit);
    QList<korvane::ArrivedBlock> cutBlocks;
    qsizetype at = 0;
    for (qsizetype i = 0; at < stream.size(); ++i) {
        const qsizetype cut = cuts.isEmpty() ? stream.size() : cuts[i % cuts.size()];
        const qsizetype length = std::min(cut, stream.size() - at);
        cutBlocks.append(inCuts.feed(stream.sliced(at, length)));
        at += length;
    }

    korvane::BlockReader whole(kKeepLimit);
    const QList<korvane::ArrivedBlock> wholeBlocks = whole.feed(stream);
    if (Messages(cutBlocks) != Messages(wholeBlocks) || inCuts.pending() != whole.pending())
        std::abort();
    return 0;
}
