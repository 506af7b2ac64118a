// The server's clock: the machine's, or the time a test writes into a clock file.
#include "core/ServerClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// The file is read on every call, so rewriting it between calls moves the clock; a trailing
// newline is accepted.
TEST(ServerClock, AClockFileGivesItsTimeEachTimeItIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("now"));
    const auto write = [&](const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    const auto clock = ServerClock(path);
    write("2026-03-05T08:29:50\n");
    EXPECT_EQ(clock(), QDateTime(QDate(2026, 3, 5), QTime(8, 29, 50)));
    write("2026-03-05T08:30:05");
    EXPECT_EQ(clock(), QDateTime(QDate(2026, 3, 5), QTime(8, 30, 5)));
}

// An empty file, a word, a month of 13 and a space-separated time without seconds all fail to
// parse, and so does a missing file.
TEST(ServerClock, WithoutAUsableFileItIsTheMachinesClock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("now"));
    for (const QByteArray& text :
         {QByteArray(), QByteArray("yesterday"), QByteArray("2026-13-05T08:29:50"), QByteArray("2026-03-05 08:29")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_FALSE(ReadClockFile(path)) << text.toStdString();
    }
    EXPECT_FALSE(ReadClockFile(dir.filePath(QStringLiteral("missing"))));
    // With no usable file, or no path at all, the clock gives the machine's time, which can be no
    // earlier than a moment taken before the call.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime read = ServerClock(dir.filePath(QStringLiteral("missing")))();
    EXPECT_GE(read, before);
    EXPECT_GE(ServerClock(QString())(), before);
}

} // namespace
