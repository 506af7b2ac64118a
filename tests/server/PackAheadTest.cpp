#include "net/PackAhead.h"

#include "wire/PackedBlock.h"

#include <gtest/gtest.h>

namespace korvane::server {
namespace {

std::shared_ptr<const QByteArray> Content(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return std::make_shared<const QByteArray>(std::move(bytes));
}

TEST(PackAhead, PacksTheCodeAndThePieceAsOneMessage)
{
    PackAhead ahead(1 << 20, 2);
    const auto content = Content(5000);
    PackedAhead packed = ahead.start("CODE", content, 1000, 3000);
    ASSERT_TRUE(packed.block.valid());
    EXPECT_EQ(packed.offset, 1000);
    EXPECT_EQ(packed.length, 3000);
    EXPECT_EQ(Unpack(packed.block.get()), "CODE" + content->mid(1000, 3000));
}

// Pieces that wait for their request count against the budget until they are dropped, taken
// or not; a piece that does not fit is left to be packed when it is asked for.
TEST(PackAhead, PiecesHeldStayWithinTheBudget)
{
    PackAhead ahead(1000, 4);
    const auto content = Content(5000);
    PackedAhead first = ahead.start("CODE", content, 0, 600);
    ASSERT_TRUE(first.block.valid());
    EXPECT_EQ(ahead.heldBytes(), 600);
    EXPECT_FALSE(ahead.start("CODE", content, 600, 600).block.valid());
    EXPECT_EQ(ahead.heldBytes(), 600);
    PackedAhead second = ahead.start("CODE", content, 600, 400);
    ASSERT_TRUE(second.block.valid());
    EXPECT_EQ(ahead.heldBytes(), 1000);

    first.block.get(); // taken
    first = {};
    second = {}; // dropped unread, as when the session closes
    EXPECT_EQ(ahead.heldBytes(), 0);
    PackedAhead again = ahead.start("CODE", content, 0, 1000);
    ASSERT_TRUE(again.block.valid());
    EXPECT_EQ(Unpack(again.block.get()), "CODE" + content->first(1000));
}

} // namespace
} // namespace korvane::server
