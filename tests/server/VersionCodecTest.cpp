// A version stored as the change from another: it comes back only with that other version.
#include "store/VersionCodec.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

TEST(VersionCodec, ComesBackOnlyWithItsDictionaryAndSize)
{
    QByteArray base;
    for (int i = 0; i < 200; ++i)
        base += g(u"序号\t部件名称\t减速机\t") + QByteArray::number(i * 7919) + "\r\n";
    QByteArray content = base;
    content.insert(content.size() / 2, g(u"更换电机\t"));
    // A dictionary longer than zlib's window: only its end is used, on both sides.
    const QByteArray longBase = QByteArray(40000, 'x') + base;

    for (const QByteArray& dictionary : {base, longBase, QByteArray()}) {
        const QByteArray stream = DeflateAgainst(content, dictionary);
        ASSERT_FALSE(stream.isEmpty());
        EXPECT_EQ(InflateAgainst(stream, dictionary, content.size()), content);
        EXPECT_FALSE(InflateAgainst(stream, dictionary, content.size() - 1).has_value());
        EXPECT_FALSE(InflateAgainst(stream, dictionary, content.size() + 1).has_value());
        EXPECT_FALSE(InflateAgainst(stream.left(stream.size() / 2), dictionary, content.size()).has_value());
        if (!dictionary.isEmpty()) {
            EXPECT_FALSE(InflateAgainst(stream, "another text", content.size()).has_value());
        }
    }
    EXPECT_LT(DeflateAgainst(content, base).size(), content.size() / 20);
    EXPECT_FALSE(InflateAgainst("not a stream", base, 10).has_value());
}

} // namespace
