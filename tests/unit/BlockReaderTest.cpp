/*
 * Checks BlockReader, which takes arriving bytes in any cuts through feed and returns each block
 * completed so far as an ArrivedBlock with its message, stated length and wire size. Messages are
 * packed with Pack and fed back split, joined, truncated, damaged or after junk. The output is
 * compared with the original message or with what Unpack gives for the same block. pending is
 * expected to be zero once every fed byte has formed a block.
 */
#include "wire/BlockReader.h"

#include "TestText.h"
#include "wire/PackedBlock.h"

#include <QRandomGenerator>

#include <cstring>

#include <gtest/gtest.h>

using korvane::ArrivedBlock;
using korvane::BlockReader;
using korvane::Pack;
using korvane::Unpack;

namespace {

// Builds a tag, the index and a colon, then 0 to 2999 bytes that are either random or one repeated
// letter, so each message is distinct and its place in the order can be checked.
QByteArray randomMessage(QRandomGenerator& rng, int index)
{
    const int size = rng.bounded(0, 3000);
    QByteArray m = g(u"文传") + QByteArray::number(index) + ':';
    if (rng.bounded(2) == 0) {
        for (int i = 0; i < size; ++i)
            m.append(char(rng.bounded(256)));
    } else {
        m.append(QByteArray(size, char('a' + index % 26)));
    }
    return m;
}

TEST(BlockReader, DeliversEveryMessageWhateverTheCuts)
{
    // A fixed seed makes every run cut the stream the same way, so a failure repeats.
    QRandomGenerator rng(20116);
    QList<QByteArray> messages;
    QByteArray stream;
    for (int i = 0; i < 10000; ++i) {
        messages.append(randomMessage(rng, i));
        stream.append(Pack(messages.last()));
    }
    // Cut sizes: one byte at a time for a stretch, then random cuts, then large ones.
    BlockReader reader;
    QList<QByteArray> received;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        // The first 200000 bytes go in one at a time. After that, cuts run from 1 to 2999 bytes,
        // and in the second half of the stream up to 69999, since bounded excludes its upper end.
        qsizetype cut = 1;
        if (pos > 200000)
            cut = rng.bounded(1, pos > stream.size() / 2 ? 70000 : 3000);
        // The last cut is clamped to the bytes left, so sliced never reads past the end.
        cut = qMin(cut, stream.size() - pos);
        for (const ArrivedBlock& block : reader.feed(QByteArrayView(stream).sliced(pos, cut)))
            received.append(block.message);
        pos += cut;
    }
    ASSERT_EQ(received.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        ASSERT_EQ(received[i], messages[i]) << "message " << i;
    EXPECT_EQ(reader.pending(), 0);
}

TEST(BlockReader, TwoBlocksInOneArrivalAndEmptyMessages)
{
    BlockReader reader;
    const QByteArray a = Pack(g(u"登录") + "x");
    // Even an empty message forms a whole block and comes out as its own entry.
    const QByteArray empty = Pack("");
    const QByteArray b = Pack(g(u"提示") + "64ok");
    const QList<ArrivedBlock> blocks = reader.feed(a + empty + b);
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].message, g(u"登录") + "x");
    EXPECT_EQ(blocks[0].wireSize, a.size());
    EXPECT_EQ(blocks[1].message, "");
    EXPECT_EQ(blocks[1].wireSize, empty.size());
    EXPECT_EQ(blocks[2].message, g(u"提示") + "64ok");
    EXPECT_EQ(blocks[2].statedLength, 8u);
}

// The message handed over is what Unpack gives for the same block, including an output longer
// than the stated length (accepted up to twice it) and a stated length above the cap.
TEST(BlockReader, HandsOverWhatUnpackWouldGive)
{
    const QByteArray hundred(100, 'q');
    QByteArray understated = Pack(hundred);
    // Overwrites the first byte of the stated length, which the memcpy below shows at offset 4, so
    // the block states 60 for a 100-byte output: under twice the stated length, so it is still
    // accepted.
    understated[4] = 60;
    QByteArray aboveTheCap = Pack(hundred);
    const std::uint32_t huge = korvane::kMaxStatedLength + 1;
    std::memcpy(aboveTheCap.data() + 4, &huge, 4);
    for (const QByteArray& block : {Pack(hundred), understated, aboveTheCap}) {
        BlockReader reader;
        const QList<ArrivedBlock> blocks = reader.feed(block);
        ASSERT_EQ(blocks.size(), 1);
        EXPECT_EQ(blocks[0].message, Unpack(block));
    }
}

// Past the owner's limit a block is still cut out of the stream, with its stated length, but
// its output is not kept; the blocks after it arrive whole.
TEST(BlockReader, KeepsNoOutputOfABlockAboveItsLimit)
{
    // The limit is passed to the constructor; the 5000-byte message below is over it.
    BlockReader reader(1000);
    const QByteArray large = Pack(QByteArray(5000, 'L'));
    const QByteArray small = Pack(g(u"提示") + "64ok");
    const QList<ArrivedBlock> blocks = reader.feed(large + small);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].statedLength, 5000u);
    EXPECT_TRUE(blocks[0].message.isEmpty());
    EXPECT_EQ(blocks[0].wireSize, large.size());
    EXPECT_EQ(blocks[1].message, g(u"提示") + "64ok");
}

TEST(BlockReader, DropsWhatCannotBeABlockAndKeepsTheNext)
{
    const QByteArray good = Pack(g(u"提示") + "64ok");
    QByteArray damaged = Pack(g(u"文传") + QByteArray(500, 'z'));
    // Flips bits inside the packed body, so this block can no longer unpack.
    damaged[12] = char(damaged[12] ^ 0x5A);
    // An output larger than twice the stated length cannot unpack either.
    QByteArray overlong = Pack(QByteArray(100, 'q'));
    // Now the block states 10 for a 100-byte output, more than twice 10.
    overlong[4] = 10;

    const struct
    {
        const char* name;
        QByteArray junk;
    } cases[] = {{"noise", "hello, this is not a block"},
                 {"damaged_stream", damaged},
                 {"overlong_output", overlong},
                 {"partial_magic", QByteArray("\x0d\x0f", 2)},
                 {"hostile_length", QByteArray("\x0d\x0f\x3e\x03\xff\xff\xff\x7f\x78\x9c", 10)}};
    for (const auto& c : cases) {
        BlockReader reader;
        // Each junk is followed by two good blocks; the reader must drop the junk and still
        // deliver both whole.
        const QList<ArrivedBlock> blocks = reader.feed(c.junk + good + good);
        ASSERT_EQ(blocks.size(), 2) << c.name;
        EXPECT_EQ(blocks[0].message, g(u"提示") + "64ok") << c.name;
        EXPECT_EQ(blocks[1].message, g(u"提示") + "64ok") << c.name;
    }
}

TEST(BlockReader, HoldsAnIncompleteBlockUntilTheRestArrives)
{
    BlockReader reader;
    const QByteArray block = Pack(QByteArray(5000, 'k'));
    // Nothing is returned while the block is cut after 5 and after 15 bytes; the third feed
    // completes it.
    EXPECT_TRUE(reader.feed(block.first(5)).isEmpty());
    EXPECT_TRUE(reader.feed(block.sliced(5, 10)).isEmpty());
    const QList<ArrivedBlock> blocks = reader.feed(block.sliced(15));
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].message, QByteArray(5000, 'k'));
}

} // namespace
