/*
 * Table-driven test of TextToInteger: each named case pairs input text with the integer it must
 * give, and the name becomes the instance's suffix. The cases fix the rules. Leading ASCII and
 * full-width blanks are skipped, and a sign must touch its digits. Reading stops at the first
 * non-digit, and full-width digits count as digits. Text with no leading digits gives 0, and
 * results are clamped to int's bounds.
 */
#include "text/TextToInteger.h"

#include "TestText.h"

#include <climits>

#include <gtest/gtest.h>

using korvane::TextToInteger;

namespace {

struct IntegerCase
{
    const char* name;
    QByteArray text;
    int expected;
};

class TextToIntegerCases : public testing::TestWithParam<IntegerCase>
{};

TEST_P(TextToIntegerCases, Reads)
{
    EXPECT_EQ(TextToInteger(GetParam().text), GetParam().expected);
}

// 70000 comes back unchanged, so no port-range limit applies here; only the two clamped cases show
// a bound, INT_MAX and INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextToIntegerCases,
    testing::Values(IntegerCase{"empty", "", 0}, IntegerCase{"letters", "abc", 0}, IntegerCase{"plain", "20116", 20116},
                    IntegerCase{"leading_blanks", "   42", 42}, IntegerCase{"negative", "-5", -5},
                    IntegerCase{"plus", "+7", 7}, IntegerCase{"stops_at_other", "12ab3", 12},
                    IntegerCase{"fraction_cut", "3.9", 3}, IntegerCase{"sign_alone", "-", 0},
                    IntegerCase{"blank_after_sign", "- 5", 0}, IntegerCase{"full_width_digits", g(u"１２３"), 123},
                    IntegerCase{"full_width_sign_and_blank", g(u"　－４５"), -45},
                    IntegerCase{"mixed_widths", g(u"1２3"), 123}, IntegerCase{"chinese_first", g(u"设100"), 0},
                    IntegerCase{"above_port_range", "70000", 70000},
                    IntegerCase{"clamped_high", "99999999999", INT_MAX},
                    IntegerCase{"clamped_low", "-99999999999", INT_MIN}, IntegerCase{"node_value", "10000", 10000}),
    [](const testing::TestParamInfo<IntegerCase>& info) { return std::string(info.param.name); });

} // namespace
