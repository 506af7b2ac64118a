#include "text/SplitText.h"

#include "TestText.h"
#include "text/Gbk.h"

#include <iterator>
#include <random>

#include <gtest/gtest.h>

using korvane::SplitText;

namespace {

QList<QByteArray> split(const QByteArray& text, const QByteArray& separator)
{
    QList<QByteArray> out;
    for (QByteArrayView v : SplitText(text, separator))
        out.append(v.toByteArray());
    return out;
}

struct SplitCase
{
    const char* name;
    QByteArray text;
    QByteArray separator;
    QList<QByteArray> expected;
};

class SplitTextCases : public testing::TestWithParam<SplitCase>
{};

TEST_P(SplitTextCases, YieldsTheElements)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(split(c.text, c.separator), c.expected);
}

// "表" is B1 ED and "|" is 7C: a 7C trail byte must not split. GBK D5 7C is "誟"-class, a
// lead byte followed by the trail byte 7C.
const QByteArray kLeadWithBarTrail = QByteArray("\xD5\x7C", 2);
const QByteArray kLeadWithBracketTrail = QByteArray("\xB0\x5B", 2);

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitTextCases,
    testing::Values(
        SplitCase{"empty_text_gives_nothing", "", "|", {}}, SplitCase{"no_separator_gives_whole", "abc", "|", {"abc"}},
        SplitCase{"trailing_separator_adds_nothing", "a|b|", "|", {"a", "b"}},
        SplitCase{"empty_middle_element_kept", "a||b", "|", {"a", "", "b"}},
        SplitCase{"leading_separator_gives_empty_first", "|a", "|", {"", "a"}},
        SplitCase{"separator_alone", "|", "|", {""}}, SplitCase{"two_separators_alone", "||", "|", {"", ""}},
        SplitCase{"multi_byte_separator", "1[&0&]2[&0&][&0&]3", "[&0&]", {"1", "2", "", "3"}},
        SplitCase{"crlf_lines_with_trailing", "a\r\nb\r\n", "\r\n", {"a", "b"}},
        SplitCase{"crlf_empty_line_kept", "a\r\n\r\nb", "\r\n", {"a", "", "b"}},
        SplitCase{"lone_cr_is_not_a_separator", "a\rb\r\n", "\r\n", {"a\rb"}},
        SplitCase{
            "bar_inside_double_byte_char", "x" + kLeadWithBarTrail + "y|z", "|", {"x" + kLeadWithBarTrail + "y", "z"}},
        SplitCase{"bracket_inside_double_byte_char",
                  kLeadWithBracketTrail + "&0&]a[&0&]b",
                  "[&0&]",
                  {kLeadWithBracketTrail + "&0&]a", "b"}},
        SplitCase{"chinese_fields", g(u"设备[&0&]部件"), "[&0&]", {g(u"设备"), g(u"部件")}},
        SplitCase{"tab_columns", "a\t\tb\t", "\t", {"a", "", "b"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(SplitText, LeadByteBeforeControlByteDoesNotSwallowIt)
{
    // 0x81 followed by CR is not a character; the CR LF that follows still separates.
    EXPECT_EQ(split(QByteArray("a\x81\r\nb", 5), "\r\n"), (QList<QByteArray>{"a\x81", "b"}));
}

// Splitting by stepping over every character from the start: the rule in its plainest form.
QList<QByteArray> splitByStepping(const QByteArray& text, const QByteArray& separator)
{
    QList<QByteArray> out;
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos + separator.size() <= text.size()) {
        if (text.sliced(pos).startsWith(separator)) {
            out.append(text.sliced(start, pos - start));
            pos = start = pos + separator.size();
        } else {
            pos += korvane::gbk::charLength(text.constData() + pos, text.size() - pos);
        }
    }
    if (start < text.size())
        out.append(text.sliced(start));
    return out;
}

TEST(SplitText, FindsTheSameSeparatorsAsSteppingThroughEveryCharacter)
{
    // Lead bytes, trail bytes that equal separator bytes, bytes below 0x40 that resynchronise,
    // and the separator's own bytes, in random texts.
    const QByteArray pieces[] = {"\x81", "\xB0", "\xD5", "\xFE", "[",    "&",    "0",     "]",
                                 "a",    "\t",   "\r",   "\n",   "\x7F", "\xFF", "[&0&]", "\xB0[&0&]"};
    std::mt19937 random(20261213);
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        const int length = int(random() % 30);
        for (int i = 0; i < length; ++i)
            text.append(pieces[random() % std::size(pieces)]);
        for (const QByteArray& separator : {QByteArray("[&0&]"), QByteArray("]"), QByteArray("\xB0[")}) {
            ASSERT_EQ(split(text, separator), splitByStepping(text, separator)) << text.toHex().constData();
        }
    }
}

} // namespace
