/*
 * Checks how text is split into a header and rows. Quoted CSV fields may hold commas, doubled
 * quotes and line breaks, and blank lines are skipped. A tab in the header switches to
 * tab-separated fields without quoting. Empty text gives nothing.
 */
#include "admin/DelimitedFile.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

TEST(DelimitedFile, ReadsQuotedCsvFields)
{
    const DelimitedFile file = DelimitedFile::parse(QStringLiteral(
        "Node, Name ,number\r\n10001,\"水泵,一号\",P-1\r\n\r\n10002,\"说 \"\"好\"\"\n第二行\",P-2\n10003,last,P-3"));
    // Header names are trimmed and lower-cased: " Name " becomes "name".
    EXPECT_EQ(file.header, (QStringList{QStringLiteral("node"), QStringLiteral("name"), QStringLiteral("number")}));
    ASSERT_EQ(file.rows.size(), 3);
    EXPECT_EQ(file.rows[0][1], QStringLiteral("水泵,一号"));
    EXPECT_EQ(file.rows[1][1], QStringLiteral("说 \"好\"\n第二行"));
    EXPECT_EQ(file.rows[2], (QStringList{QStringLiteral("10003"), QStringLiteral("last"), QStringLiteral("P-3")}));
    EXPECT_EQ(file.lineNumbers, (QList<int>{2, 4, 6}));
    EXPECT_EQ(file.column(QStringLiteral("number")), 2);
    EXPECT_EQ(file.column(QStringLiteral("archive")), -1);
}

TEST(DelimitedFile, TabInTheHeaderMeansTsvWithoutQuoting)
{
    // The quotes and the comma stay in the field, because tab text has no quoting.
    const DelimitedFile file = DelimitedFile::parse(QStringLiteral("node\tname\n10001\t\"quoted\",comma\n"));
    ASSERT_EQ(file.rows.size(), 1);
    EXPECT_EQ(file.rows[0], (QStringList{QStringLiteral("10001"), QStringLiteral("\"quoted\",comma")}));
}

TEST(DelimitedFile, EmptyTextHasNoHeader)
{
    const DelimitedFile file = DelimitedFile::parse({});
    EXPECT_TRUE(file.header.isEmpty());
    EXPECT_TRUE(file.rows.isEmpty());
}

} // namespace
