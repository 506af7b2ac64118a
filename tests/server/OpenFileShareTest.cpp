// The open-file limit divided between the web pages and the protocol's sessions.
#include "core/OpenFileShare.h"

#include "admin/CommandLine.h"
#include "core/ServerOptions.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

struct ShareCase
{
    long long limit;
    bool web;
    int webConnections; // after the share
    int sessions;
};

class OpenFiles : public ::testing::TestWithParam<ShareCase>
{};

TEST_P(OpenFiles, TheProtocolKeepsItsShare)
{
    const ShareCase& c = GetParam();
    ServerOptions options; // 1000 sessions, 256 web connections
    OpenFileShare::divide(c.limit, options, c.web);
    EXPECT_EQ(options.webMaxConnections, c.webConnections);
    EXPECT_EQ(options.maxSessions, c.sessions);
    if (c.web) {
        EXPECT_LE(options.webMaxConnections + options.maxSessions + OpenFileShare::kReservedFiles, c.limit);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, OpenFiles,
                         ::testing::Values(
                             // The packaged unit's LimitNOFILE: room for everything.
                             ShareCase{8192, true, 256, 1000},
                             // A shell's usual 1024: the web pages get a fifth of what is spare,
                             // the sessions the rest, never the other way round.
                             ShareCase{1024, true, 179, 717}, ShareCase{1024, false, 256, 896},
                             ShareCase{1408, true, 256, 1000}, ShareCase{200, true, 14, 58}));

TEST(PasswordMemoryOption, IsCheckedAndShownWithItsDefault)
{
    const QStringList base{QStringLiteral("korvane-server"), QStringLiteral("--db"), QStringLiteral("x.db")};
    EXPECT_EQ(ServerOptions().passwordMemoryKib, 19456);
    EXPECT_EQ(ParseCommandLine(base + QStringList{QStringLiteral("--password-memory-kib"), QStringLiteral("65536")})
                  .options.passwordMemoryKib,
              65536);
    for (const char* bad : {"7", "0", "4194305", "lots"})
        EXPECT_FALSE(
            ParseCommandLine(base + QStringList{QStringLiteral("--password-memory-kib"), QString::fromLatin1(bad)}).ok)
            << bad;
    EXPECT_TRUE(UsageText().contains(QStringLiteral("--password-memory-kib N Argon2id memory of a password hash in "
                                                    "KiB (default 19456")));
}

} // namespace
