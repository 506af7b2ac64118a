#include "update/UpdateRules.h"

#include <gtest/gtest.h>

namespace {

using korvane::DigestMatches;
using korvane::DownloadPercentage;
using korvane::SizeText;

TEST(UpdateRules, SizeTextIsMegabytesInTheShortestForm)
{
    const struct
    {
        qint64 bytes;
        const char16_t* text;
    } cases[] = {
        {1572864, u"文件大小：1.5MB"},          {1048576, u"文件大小：1MB"},        {0, u"文件大小：0MB"},
        {1048576 + 5242, u"文件大小：1MB"},    // 1.0049991… rounds down
        {1048576 + 5243, u"文件大小：1.01MB"}, // 1.0050001… rounds up
        {3 * 1048576 / 4, u"文件大小：0.75MB"}, {123456789, u"文件大小：117.74MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeText(c.bytes), QString::fromUtf16(c.text)) << c.bytes;
}

TEST(UpdateRules, PercentageCutsTheFractionOff)
{
    // Pieces of 333, 333, 333 and 1 bytes of 1000.
    const qint64 received[] = {333, 666, 999, 1000};
    const int expected[] = {33, 66, 99, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(DownloadPercentage(received[i], 1000), expected[i]) << received[i];
}

TEST(UpdateRules, PercentageOfNoTotalIsZero)
{
    const struct
    {
        qint64 received;
        qint64 total;
        int percent;
    } cases[] = {
        {0, 0, 0},         {500, 0, 0},  // nothing announced, or an announcement that was no number
        {500, -10, 0},     {0, 1000, 0}, // a negative announcement; nothing received yet
        {1500, 1000, 100},               // more than announced stays at the end of the bar
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadPercentage(c.received, c.total), c.percent) << c.received << " of " << c.total;
}

TEST(UpdateRules, DigestMustMatchExactly)
{
    const QByteArray computed = "0123456789abcdef0123456789abcdef";
    const struct
    {
        QByteArray announced;
        bool matches;
    } cases[] = {
        {"0123456789abcdef0123456789abcdef", true},
        {"0123456789ABCDEF0123456789ABCDEF", false}, // upper case
        {"", false},                                 // an empty "更完"
        {"0123456789abcdef0123456789abcde", false},  // one digit short
        {"0123456789abcdef0123456789abcdef ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigestMatches(computed, c.announced), c.matches) << c.announced.constData();
    EXPECT_FALSE(DigestMatches("", "")); // a digest that could not be computed
}

} // namespace
