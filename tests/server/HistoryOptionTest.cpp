// The retention option on the command line, and its default in the usage text.
#include "admin/CommandLine.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// Covers the default, an accepted value, and zero or a non-number refused.
TEST(HistoryOption, ParsedCheckedAndItsDefaultShown)
{
    const struct
    {
        QStringList words;
        bool ok;
        int days;
    } cases[] = {
        {{}, true, ServerOptions().historyKeepAllDays},
        {{QStringLiteral("--history-days"), QStringLiteral("30")}, true, 30},
        {{QStringLiteral("--history-days"), QStringLiteral("0")}, false, 0},
        {{QStringLiteral("--history-days"), QStringLiteral("many")}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        const CommandLine line = ParseCommandLine(
            QStringList{QStringLiteral("korvane-server"), QStringLiteral("--db"), QStringLiteral("x.db")} + c.words);
        EXPECT_EQ(line.ok, c.ok) << line.error.toStdString();
        // Days are checked only when the line parsed.
        if (c.ok) {
            EXPECT_EQ(line.options.historyKeepAllDays, c.days);
        }
    }
    EXPECT_EQ(ServerOptions().historyKeepAllDays, 90);
    EXPECT_TRUE(UsageText().contains(QStringLiteral("--history-days N")));
    // The usage text shows the same default as ServerOptions, so both stay at 90 together.
    EXPECT_TRUE(UsageText().contains(QStringLiteral("(default %1)").arg(ServerOptions().historyKeepAllDays)));
}

} // namespace
