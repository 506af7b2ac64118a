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

// True only when every byte was written. Truncate keeps a shorter new configuration from leaving
// the tail of the old one behind.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Waits until the server's captured log holds `text` `times` times.
bool logShows(ServerProcess& server, const QString& text, int times = 1)
{
    // Polls for up to 20 s. processEvents lets QProcess take in more standard error, which log()
    // then accumulates.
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
    // A fresh connection shows what a new session is told after a reload.
    TestClient c(port);
    c.send(u"版本");
    return c.payloadOf(u"版本");
}

TEST(Service, HangUpReloadsWhatIsSafeAndABadFileChangesNothing)
{
    ServerProcess server;
    const QString conf = server.folder() + QStringLiteral("/server.conf");
    ASSERT_TRUE(writeFile(conf, "version = v1.3\nhistory-days = 90\n"));
    // Info-level lines of korvane.server are needed to see the reload messages.
    server.captureLog(QStringLiteral("korvane.server.info=true"));
    // Runs without the demo organization; the version comes from the configuration file.
    ASSERT_TRUE(server.start({QStringLiteral("--config"), conf}, false)) << server.error().toStdString();
    EXPECT_EQ(announcedVersion(server.port()), QByteArray("v1.3"));
    // This session stays open across the reload, and the check after the reload shows that it too
    // gets the new version.
    TestClient before(server.port()); // a session open across the reload

    ASSERT_TRUE(writeFile(conf, "version = v1.4\nhistory-days = 30\n"));
    ASSERT_TRUE(server.sendSignal(SIGHUP));
    ASSERT_TRUE(logShows(server, QStringLiteral("reloaded the configuration"))) << server.log().toStdString();
    // The version is applied at once, while the history-days change is only logged as needing a
    // restart.
    EXPECT_TRUE(server.log().contains(QStringLiteral("applied only after a restart: history-days")))
        << server.log().toStdString();
    EXPECT_EQ(announcedVersion(server.port()), QByteArray("v1.4"));
    before.send(u"版本");
    EXPECT_EQ(before.payloadOf(u"版本"), QByteArray("v1.4"));

    // An unknown key rejects the whole file, so the valid version in it is not applied and v1.4
    // stays.
    ASSERT_TRUE(writeFile(conf, "version = v1.5\nport = 1\n"));
    ASSERT_TRUE(server.sendSignal(SIGHUP));
    ASSERT_TRUE(logShows(server, QStringLiteral("configuration not reloaded"))) << server.log().toStdString();
    EXPECT_TRUE(server.log().contains(QStringLiteral("server.conf:2: unknown key port"))) << server.log().toStdString();
    EXPECT_EQ(announcedVersion(server.port()), QByteArray("v1.4"));
    // An exit code of 0 means the server stopped normally on SIGTERM.
    EXPECT_EQ(server.stop(), 0);
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable file gives an empty list, so fileShows simply keeps waiting.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Waits until the file at `path` holds `text`.
bool fileShows(const QString& path, const QString& text)
{
    const QDeadlineTimer deadline(20000);
    // The server writes this file itself, so no event processing is needed, only re-reading.
    while (!readLines(path).join(u'\n').contains(text)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Run by systemd with its output in the journal, the server marks every log line with its
// priority; SIGTERM stops it with exit code 0, its sessions closed.
TEST(Service, JournalLinesCarryTheirPriorityAndTerminateStopsCleanly)
{
    ServerProcess server;
    const QString conf = server.folder() + QStringLiteral("/server.conf");
    const QString journal = server.folder() + QStringLiteral("/journal");
    ASSERT_TRUE(writeFile(conf, "version = v1.3\n"));
    server.logToJournalFile(journal);
    ASSERT_TRUE(server.start({QStringLiteral("--config"), conf})) << server.error().toStdString();
    TestClient session(server.port());
    // The login produces the info line with "logged in as" that is checked below.
    ASSERT_EQ(session.login("unit01", kDemoPassword).size(), 3);

    // This bad configuration produces the warning-level line the wait below looks for.
    ASSERT_TRUE(writeFile(conf, "version = v1.4\nport = 1\n"));
    ASSERT_TRUE(server.sendSignal(SIGHUP));
    ASSERT_TRUE(fileShows(journal, QStringLiteral("configuration not reloaded")))
        << readLines(journal).join(u'\n').toStdString();
    EXPECT_EQ(server.stop(), 0);
    // Stopping the server closes its open sessions too.
    EXPECT_TRUE(session.waitForDisconnected());

    const QStringList lines = readLines(journal);
    for (const QString& line : lines)
        EXPECT_TRUE(line.size() > 3 && line[0] == u'<' && line[1].isDigit() && line[2] == u'>') << line.toStdString();
    const QString text = lines.join(u'\n');
    // These are syslog priorities: 6 is info and 4 is warning.
    EXPECT_TRUE(text.contains(QStringLiteral("<6>korvane.server.handlers: ")) && text.contains(QStringLiteral("logged in as")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<4>korvane.server: configuration not reloaded"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<6>korvane.server: stopping on signal %1").arg(SIGTERM)))
        << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("<6>korvane.server: stopped"))) << text.toStdString();
}

// JOURNAL_STREAM naming another stream (inherited from a parent run by systemd) changes nothing.
TEST(Service, AnotherStandardErrorGetsPlainLines)
{
    ServerProcess server;
    const QString journal = server.folder() + QStringLiteral("/journal");
    // With false, the journal stream does not match this standard error, so lines carry no "<N>"
    // prefix and must equal the plain text exactly.
    server.logToJournalFile(journal, false);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    EXPECT_EQ(server.stop(), 0);
    const QStringList lines = readLines(journal);
    EXPECT_TRUE(lines.contains(QStringLiteral("korvane.server: stopping on signal %1").arg(SIGTERM)))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("korvane.server: stopped"))) << lines.join(u'\n').toStdString();
}

TEST(Service, BackupOfTheRunningDatabaseHoldsItsData)
{
    ServerProcess server;
    if (server.onPostgres())
        GTEST_SKIP() << "a PostgreSQL database is backed up with PostgreSQL's own tools";
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // The backup is taken while the server holds its connection to the database.
    TestClient c(server.port()); // a session keeps the server's connection busy
    ASSERT_EQ(c.login("unit01", kDemoPassword).size(), 3);

    const QString copy = server.folder() + QStringLiteral("/copy.db");
    const auto backup = server.admin({QStringLiteral("backup"), copy});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    // An existing file is never overwritten, so the second backup fails and the first copy stays.
    EXPECT_EQ(server.admin({QStringLiteral("backup"), copy}).exitCode, 1); // never replaced

    const auto original = server.admin({QStringLiteral("device"), QStringLiteral("list")});
    QProcess fromCopy;
    // The same device list run on the copy must print exactly what the live database prints.
    fromCopy.start(ServerProcess::executable(),
                   {QStringLiteral("--db"), copy, QStringLiteral("device"), QStringLiteral("list")});
    // waitForFinished returns false on timeout, which stops the test here.
    ASSERT_TRUE(fromCopy.waitForFinished(30000));
    EXPECT_EQ(fromCopy.exitCode(), 0);
    EXPECT_FALSE(original.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(fromCopy.readAllStandardOutput()), original.out);
}

} // namespace
