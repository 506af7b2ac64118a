/*
 * Checks StripShownColumns on uploaded archive texts: it takes the three scan-field columns out of
 * the title line and the first value row, returns their values separately, and keeps every other
 * byte. The columns are taken only in the order the cases list them; when swapped, the text stays
 * as it is. The password value runs to the first section mark, or to the end when there is none,
 * with tabs and control characters dropped. With no value row, an empty text or columns out of
 * order, no fields come back; with too few values, the title columns are still removed.
 */
#include "handlers/StrippedArchive.h"

#include "TestText.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// One upload: the text sent, the text expected in storage, whether the three values are expected,
// and what those values are.
struct StripCase
{
    const char* name;
    const char16_t* uploaded;
    const char16_t* stored;
    bool hasFields;
    const char16_t* components;
    const char16_t* changes;
    const char16_t* password;
};

class Strip : public ::testing::TestWithParam<StripCase>
{};

TEST_P(Strip, TakesOutTheThreeColumnsAndKeepsEveryOtherByte)
{
    const StripCase& c = GetParam();
    const StrippedArchive result = StripShownColumns(g(c.uploaded));
    EXPECT_EQ(result.content, g(c.stored));
    ASSERT_EQ(result.shown.has_value(), c.hasFields);
    if (c.hasFields) {
        EXPECT_EQ(result.shown->componentsShown, g(c.components));
        EXPECT_EQ(result.shown->changesShown, g(c.changes));
        EXPECT_EQ(result.shown->viewPassword, g(c.password));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Uploads, Strip,
    ::testing::Values(
        StripCase{"client_layout",
                  u"名称\t编号\t部件数量\t变更数量\t查看密码\r\n泵\tP1\t5\t4\tpw[&0&]序号\r\n1\t[&0&]序号[&0&]",
                  u"名称\t编号\r\n泵\tP1\t[&0&]序号\r\n1\t[&0&]序号[&0&]", true, u"5", u"4", u"pw"},
        StripCase{"empty_password", u"名称\t部件数量\t变更数量\t查看密码\r\n泵\t3\t2\t[&0&]x[&0&]y[&0&]",
                  u"名称\r\n泵\t[&0&]x[&0&]y[&0&]", true, u"3", u"2", u""},
        StripCase{"blank_values", u"名称\t部件数量\t变更数量\t查看密码\r\n \t\t\t[&0&]", u"名称\r\n \t[&0&]", true, u"",
                  u"", u""},
        StripCase{"only_the_three", u"部件数量\t变更数量\t查看密码\r\n1\t2\t3[&0&]", u"\r\n[&0&]", true, u"1", u"2",
                  u"3"},
        StripCase{"password_with_tab_and_control", u"名称\t部件数量\t变更数量\t查看密码\r\n泵\t1\t2\ta\tb\x01[&0&]",
                  u"名称\r\n泵\t[&0&]", true, u"1", u"2", u"ab"},
        StripCase{"no_columns", u"名称\t编号\r\n泵\tP1\t[&0&]x[&0&]", u"名称\t编号\r\n泵\tP1\t[&0&]x[&0&]", false, u"",
                  u"", u""},
        StripCase{"columns_in_another_order", u"名称\t变更数量\t部件数量\t查看密码\r\n泵\t1\t2\t3[&0&]",
                  u"名称\t变更数量\t部件数量\t查看密码\r\n泵\t1\t2\t3[&0&]", false, u"", u"", u""},
        StripCase{"too_few_values", u"名称\t编号\t部件数量\t变更数量\t查看密码\r\n泵[&0&]", u"名称\t编号\r\n泵[&0&]",
                  false, u"", u"", u""},
        StripCase{"no_sections", u"名称\t部件数量\t变更数量\t查看密码\r\n泵\t1\t2\t3", u"名称\r\n泵\t", true, u"1",
                  u"2", u"3"},
        StripCase{"one_line", u"名称\t部件数量\t变更数量\t查看密码", u"名称\t部件数量\t变更数量\t查看密码", false, u"",
                  u"", u""},
        StripCase{"empty", u"", u"", false, u"", u"", u""}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// Forty two-byte characters make an 80-byte password. It is cut to kMaxShownFieldBytes, and the
// expected result is whole repeats of the last character, so no character may be split.
TEST(Strip, CutsLongValuesAtACharacterBoundary)
{
    QByteArray archive = g(u"部件数量\t变更数量\t查看密码\r\n1\t2\t");
    for (int i = 0; i < 40; ++i)
        archive.append(g(u"密"));
    const StrippedArchive result = StripShownColumns(archive);
    ASSERT_TRUE(result.shown.has_value());
    EXPECT_EQ(result.shown->viewPassword.size(), kMaxShownFieldBytes);
    EXPECT_EQ(result.shown->viewPassword, archive.right(2).repeated(kMaxShownFieldBytes / 2));
}

} // namespace
