// Log lines for the journal: the priority of each Qt message type, every line of a message
// marked, and JOURNAL_STREAM matched against the stream it names.
#include "core/JournalLog.h"

#include <QTemporaryFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// One Qt message type and the syslog priority number its journal line must carry.
struct PriorityCase
{
    QtMsgType type;
    int priority;
};

class JournalPriorities : public ::testing::TestWithParam<PriorityCase>
{};

TEST_P(JournalPriorities, EachMessageTypeHasItsSyslogPriority)
{
    EXPECT_EQ(JournalPriority(GetParam().type), GetParam().priority);
}

// The standard syslog levels: debug 7, info 6, warning 4, err 3, crit 2.
INSTANTIATE_TEST_SUITE_P(QtTypes, JournalPriorities,
                         ::testing::Values(PriorityCase{QtDebugMsg, 7}, PriorityCase{QtInfoMsg, 6},
                                           PriorityCase{QtWarningMsg, 4}, PriorityCase{QtCriticalMsg, 3},
                                           PriorityCase{QtFatalMsg, 2}));

TEST(JournalLines, EveryLineOfAMessageStartsWithItsPriority)
{
    EXPECT_EQ(JournalLines(QtInfoMsg, QStringLiteral("korvane.server: stopped")), "<6>korvane.server: stopped\n");
    // A trailing newline adds no empty line, and each line gets its own prefix.
    EXPECT_EQ(JournalLines(QtWarningMsg, QStringLiteral("first\nsecond\n")), "<4>first\n<4>second\n");
    // An empty message still yields one line holding only the prefix.
    EXPECT_EQ(JournalLines(QtCriticalMsg, QString()), "<3>\n");
    // The expected value is UTF-8 bytes, so non-ASCII text is written as UTF-8.
    EXPECT_EQ(JournalLines(QtInfoMsg, QStringLiteral(u"用户 unit01 登录")),
              QStringLiteral(u"<6>用户 unit01 登录\n").toUtf8());
}

TEST(JournalStream, OnlyTheStreamNamedIsTheJournal)
{
    QTemporaryFile named;
    QTemporaryFile other;
    ASSERT_TRUE(named.open());
    ASSERT_TRUE(other.open());
    struct stat status = {};
    ASSERT_EQ(::fstat(named.handle(), &status), 0);
    // The value is "device:inode" in decimal, taken from fstat of the named file.
    const QByteArray value =
        QByteArray::number(qulonglong(status.st_dev)) + ':' + QByteArray::number(qulonglong(status.st_ino));

    EXPECT_TRUE(IsJournalStream(value, named.handle()));
    EXPECT_FALSE(IsJournalStream(value, other.handle()));
    // Rejected forms: empty, a lone colon, a third field, a non-numeric device, a non-numeric
    // inode, and no colon at all.
    for (const QByteArray& bad : {QByteArray(), QByteArray(":"), value + ":1", QByteArray("x:") + value.split(':')[1],
                                  value.split(':')[0] + ":-", QByteArray("1 2")})
        EXPECT_FALSE(IsJournalStream(bad, named.handle())) << bad.constData();
    // An invalid descriptor matches no value.
    EXPECT_FALSE(IsJournalStream(value, -1));
}

} // namespace
