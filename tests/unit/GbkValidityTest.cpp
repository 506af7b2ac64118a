/*
 * Checks that gbk::IsWholeText accepts bytes that split fully into ASCII and complete double-byte
 * characters. It must reject a lead byte at the end, a lead byte before a byte below 0x40 or
 * before 0x7F, and a lone 0x80 or 0xFF.
 */
#include "text/GbkValidity.h"

#include "text/Gbk.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

struct WholeCase
{
    const char* what;
    QByteArray bytes;
    bool whole;
};

class GbkWholeText : public ::testing::TestWithParam<WholeCase>
{};

TEST_P(GbkWholeText, IsToldFromBrokenText)
{
    // The case's description is printed with any failure.
    EXPECT_EQ(gbk::IsWholeText(GetParam().bytes), GetParam().whole) << GetParam().what;
}

// A trail byte of 0x40, inside the ASCII range, still completes a character.
INSTANTIATE_TEST_SUITE_P(
    Texts, GbkWholeText,
    ::testing::Values(WholeCase{"empty", QByteArray(), true}, WholeCase{"ASCII", QByteArray("unit01"), true},
                      WholeCase{"Chinese", gbk::encode(u"锅炉车间"), true},
                      WholeCase{"mixed", QByteArray("ab") + gbk::encode(u"设备") + "9", true},
                      WholeCase{"a trail byte that looks like ASCII", QByteArray("\x81\x40", 2), true},
                      WholeCase{"ends in a lead byte", QByteArray("user\xB0", 5), false},
                      WholeCase{"a lead byte before a byte below 0x40", QByteArray("\xB0\x20x", 3), false},
                      WholeCase{"a lead byte before 0x7F", QByteArray("\xB0\x7F", 2), false},
                      WholeCase{"a lone 0x80", QByteArray("a\x80z", 3), false},
                      WholeCase{"a lone 0xFF", QByteArray("a\xFFz", 3), false}));

} // namespace
