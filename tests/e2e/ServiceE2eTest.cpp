// The server run as a service: its configuration file, read again on SIGHUP, and a backup of
// its database taken while it runs.
#include "E2eSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

using namespace korvane::e2e;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Waits until the server's captured log holds `text` `times` times.
bool logShows(ServerProcess& server, const QString& text, int times = 1)
{
    const QDeadlineTimer deadline(20000);
    while (server.log().count(text) < times) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

QByteArray announcedVersion(quint16 port)
{
    TestClient c(port);
    c.send(u"版本");
    return c.payloadOf(u"版本");
}

TEST(Service, HangUpReloadsWhatIsSafeAndABadFileChangesNothing)
{
    ServerProcess server;
    const QString conf = server.folder() + QStringLiteral("/server.conf");
    ASSERT_TRUE(writeFile(conf, "version = v1.3\nhistory-days = 90\n"));
    server.captureLog(QStringLiteral("korvane.server.info=true"));
    ASSERT_TRUE(server.start({QStringLiteral("--config"), conf}, false)) << server.error().toStdString();
    EXPECT_EQ(announcedVersion(server.port()), QByteArray("v1.3"));
    TestClient before(server.port()); // a session open across the reload

    ASSERT_TRUE(writeFile(conf, "version = v1.4\nhistory-days = 30\n"));
    ASSERT_TRUE(server.sendSignal(SIGHUP));
    ASSERT_TRUE(logShows(server, QStringLiteral("reloaded the configuration"))) << server.log().toStdString();
    EXPECT_TRUE(server.log().contains(QStringLiteral("applied only after a restart: history-days")))
        << server.log().toStdString();
    EXPECT_EQ(announcedVersion(server.port()), QByteArray("v1.4"));
    before.send(u"版本");
    EXPECT_EQ(before.payloadOf(u"版本"), QByteArray("v1.4"));

    ASSERT_TRUE(writeFile(conf, "version = v1.5\nport = 1\n"));
    ASSERT_TRUE(server.sendSignal(SIGHUP));
    ASSERT_TRUE(logShows(server, QStringLiteral("configuration not reloaded"))) << server.log().toStdString();
    EXPECT_TRUE(server.log().contains(QStringLiteral("server.conf:2: unknown key port"))) << server.log().toStdString();
    EXPECT_EQ(announcedVersion(server.port()), QByteArray("v1.4"));
    EXPECT_EQ(server.stop(), 0);
}

TEST(Service, BackupOfTheRunningDatabaseHoldsItsData)
{
    ServerProcess server;
    if (server.onPostgres())
        GTEST_SKIP() << "a PostgreSQL database is backed up with PostgreSQL's own tools";
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    TestClient c(server.port()); // a session keeps the server's connection busy
    ASSERT_EQ(c.login("unit01", kDemoPassword).size(), 3);

    const QString copy = server.folder() + QStringLiteral("/copy.db");
    const auto backup = server.admin({QStringLiteral("backup"), copy});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_EQ(server.admin({QStringLiteral("backup"), copy}).exitCode, 1); // never replaced

    const auto original = server.admin({QStringLiteral("device"), QStringLiteral("list")});
    QProcess fromCopy;
    fromCopy.start(ServerProcess::executable(),
                   {QStringLiteral("--db"), copy, QStringLiteral("device"), QStringLiteral("list")});
    ASSERT_TRUE(fromCopy.waitForFinished(30000));
    EXPECT_EQ(fromCopy.exitCode(), 0);
    EXPECT_FALSE(original.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(fromCopy.readAllStandardOutput()), original.out);
}

} // namespace
