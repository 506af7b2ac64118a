#include "text/FindText.h"

#include "TestText.h"

#include <gtest/gtest.h>

using korvane::CaseSensitivity;
using korvane::FindText;

namespace {

struct FindCase
{
    const char* name;
    QByteArray haystack;
    QByteArray needle;
    CaseSensitivity sensitivity;
    qsizetype expected;
};

class FindTextCases : public testing::TestWithParam<FindCase>
{};

TEST_P(FindTextCases, Finds)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(FindText(c.haystack, c.needle, c.sensitivity), c.expected);
}

constexpr auto kExact = CaseSensitivity::Exact;
constexpr auto kFold = CaseSensitivity::FoldAscii;

// B1 ED is "表"; "ED" is not ASCII. C4 41 is a character whose trail byte is 'A'.
const QByteArray kTrailA = QByteArray("\xC4\x41", 2);

INSTANTIATE_TEST_SUITE_P(
    Rules, FindTextCases,
    testing::Values(
        FindCase{"found_at_start", "abc", "a", kExact, 1}, FindCase{"found_later", "abcabc", "ca", kExact, 3},
        FindCase{"not_found", "abc", "d", kExact, -1}, FindCase{"case_differs_exact", "ABC", "b", kExact, -1},
        FindCase{"case_folded", "ABC", "b", kFold, 2}, FindCase{"needle_upper_folded", "abc", "BC", kFold, 2},
        FindCase{"empty_needle_in_text", "abc", "", kExact, 1}, FindCase{"empty_needle_in_empty", "", "", kExact, -1},
        FindCase{"needle_longer", "ab", "abc", kExact, -1},
        FindCase{"chinese_exact", g(u"设备名称"), g(u"名称"), kFold, 5},
        FindCase{"chinese_missing", g(u"设备名称"), g(u"部件"), kFold, -1},
        // "Ĉ" style: the needle 'A' must not match the trail byte of C4 41.
        FindCase{"no_match_on_trail_byte", kTrailA, "A", kExact, -1},
        FindCase{"no_folded_match_on_trail_byte", kTrailA, "a", kFold, -1},
        FindCase{"trail_byte_never_folded", kTrailA, QByteArray("\xC4\x61", 2), kFold, -1},
        // A needle that would start in the middle of a character: 41 C4 41 holds "A" then C4 41.
        FindCase{"no_match_across_boundary", g(u"表") + "x", QByteArray("\xED", 1) + "x", kExact, -1},
        FindCase{"after_double_byte", kTrailA + "A", "A", kExact, 3}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(FindText, StartsAtTheGivenPosition)
{
    EXPECT_EQ(FindText("abcabc", "a", kExact, 2), 4);
    EXPECT_EQ(FindText("abc", "", kExact, 3), 3);
    EXPECT_EQ(FindText("abc", "a", kExact, 4), -1);
}

} // namespace
