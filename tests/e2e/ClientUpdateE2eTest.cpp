// The real client updates itself from the real server: it asks the question, downloads the
// newest file of --updates DIR, checks its digest, ends, and the restart script replaces the
// executable in the client's folder with the served file and starts it; the new process
// connects to the server again. A download that the server's restart cuts off starts over
// once the client is connected again, without a second question.
#include "E2eSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace korvane::e2e;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Polls `condition` every 50 ms for at most `ms`, with the server's log read meanwhile.
bool WaitFor(const std::function<bool()>& condition, int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

TEST(ClientUpdate, ReplacesTheExecutableAndStartsTheNewOne)
{
    // The client's own folder, holding a copy of the client: its run directory.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = home.filePath(QStringLiteral("korvane"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_CLIENT_EXE), program));
    const QFileDevice::Permissions mode = QFile::permissions(program);
    const QByteArray served = ReadAll(program) + "\nupdate marker v9.9\n";

    ServerProcess server;
    const QString updates = server.folder() + QStringLiteral("/updates");
    ASSERT_TRUE(WriteAll(updates + QStringLiteral("/korvane-9.9"), served));
    server.captureLog(QStringLiteral("korvane.server.wire.debug=true"));
    ASSERT_TRUE(server.start({QStringLiteral("--updates"), updates, QStringLiteral("--version"), QStringLiteral("v9.9"),
                              QStringLiteral("--piece-size"), QStringLiteral("65536")},
                             false))
        << server.error().toStdString();
    ASSERT_TRUE(WriteAll(home.filePath(QStringLiteral("config/config.ini")),
                         "[server]\r\nip=127.0.0.1\r\nport=" + QByteArray::number(server.port()) + "\r\n"));

    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KORVANE_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // OK to the question and to "更新成功" (and, in the new process, to the question and "更错").
    environment.insert(QStringLiteral("KORVANE_PROMPT_ANSWERS"), QStringLiteral("1,1"));
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(program, {});
    ASSERT_TRUE(client.waitForStarted(10000));

    const auto count = [&](const QString& text) { return server.log().count(text); };
    const QString versionAsked = QStringLiteral(u"received \"版本\"");
    // Once the server has the file open for this download, it goes from the folder: the new
    // process is then answered "更错" and ends instead of updating again.
    ASSERT_TRUE(WaitFor([&] { return count(QStringLiteral("downloads the update")) == 1; }))
        << server.log().toStdString();
    ASSERT_TRUE(QFile::remove(updates + QStringLiteral("/korvane-9.9")));

    // Waited for with the server's log read meanwhile: a full pipe would stall the server.
    ASSERT_TRUE(WaitFor([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_EQ(count(versionAsked), 1);

    // The script waits for the old process, renames the served file over the executable
    // (keeping its mode) and starts it; the new process asks the server for the version.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(program) == served; }));
    EXPECT_EQ(QFile::permissions(program), mode);
    ASSERT_TRUE(WaitFor([&] { return count(versionAsked) == 2; })) << server.log().toStdString();
    // It is answered "更错" and ends; the script has removed itself and left nothing behind: no
    // copy, and not the downloaded "up.tem" either.
    ASSERT_TRUE(WaitFor([&] { return count(QStringLiteral("disconnected")) == 2; })) << server.log().toStdString();
    EXPECT_EQ(count(QStringLiteral(u"sent \"更错\"")), 1);
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(home.filePath(QStringLiteral("restart.sh"))); }, 5000));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("korvane")});
}

TEST(ClientUpdate, ADownloadCutOffByAServerRestartStartsOverWithoutASecondQuestion)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = home.filePath(QStringLiteral("korvane"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVANE_CLIENT_EXE), program));
    // A small program of this machine that just ends: the update is over once it has run.
    const QByteArray served = ReadAll(QStringLiteral("/bin/true"));
    ASSERT_FALSE(served.isEmpty());

    ServerProcess server;
    const QString updates = server.folder() + QStringLiteral("/updates");
    ASSERT_TRUE(WriteAll(updates + QStringLiteral("/korvane-9.9"), served));
    server.captureLog(QStringLiteral("korvane.server.wire.debug=true"));
    // About four seconds for the whole file: time enough to cut it off halfway.
    ASSERT_TRUE(server.start({QStringLiteral("--updates"), updates, QStringLiteral("--version"), QStringLiteral("v9.9"),
                              QStringLiteral("--piece-size"), QStringLiteral("2048"),
                              QStringLiteral("--update-kib-per-second-before-login"), QStringLiteral("8")},
                             false))
        << server.error().toStdString();
    ASSERT_TRUE(WriteAll(home.filePath(QStringLiteral("config/config.ini")),
                         "[server]\r\nip=127.0.0.1\r\nport=" + QByteArray::number(server.port()) + "\r\n"));

    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KORVANE_HOME"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // OK to the question; a second question would be answered Cancel, which ends the client
    // without the update.
    environment.insert(QStringLiteral("KORVANE_PROMPT_ANSWERS"), QStringLiteral("1,2"));
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.setStandardOutputFile(QProcess::nullDevice());
    QByteArray prompts;
    client.start(program, {});
    ASSERT_TRUE(client.waitForStarted(10000));
    const auto readPrompts = [&] { prompts += client.readAllStandardError(); };

    const auto count = [&](const QString& text) { return server.log().count(text); };
    const QString pieceSent = QStringLiteral(u"sent \"传送\"");
    ASSERT_TRUE(WaitFor([&] { readPrompts(); return count(pieceSent) >= 4; })) << server.log().toStdString();
    ASSERT_TRUE(server.restart()) << server.error().toStdString();

    ASSERT_TRUE(WaitFor([&] { readPrompts(); return client.state() == QProcess::NotRunning; }))
        << server.log().toStdString();
    readPrompts();
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_EQ(count(QStringLiteral("downloads the update")), 2) << server.log().toStdString();
    const QString shown = QString::fromUtf8(prompts);
    EXPECT_EQ(shown.count(QStringLiteral("prompt ")), 2) << prompts.toStdString();
    EXPECT_EQ(shown.count(QStringLiteral(u"发现新版本")), 1) << prompts.toStdString();
    EXPECT_EQ(shown.count(QStringLiteral(u"更新成功")), 1) << prompts.toStdString();

    // The whole file, not the pieces of the first try with the second appended.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(program) == served; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size() == 1; }, 5000))
        << QDir(home.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

} // namespace
