/*
 * Runs StartUp against a Client rooted in a temporary directory, with a ScriptedPrompter recording
 * every prompt and giving scripted answers. Each test checks what a run decides, what it writes to
 * the run directory and config file, and what it asks. The Client and its config persist across
 * calls within a test, so a test can rewrite config.ini and run again to see how each value is
 * read. The hand-off test adds a live WindowEndpoint on a second thread to play the running
 * client.
 */
#include "app/StartUp.h"

#include "ScriptedPrompter.h"
#include "TestText.h"
#include "app/Client.h"
#include "base/ConfigFile.h"
#include "base/RunDirectory.h"
#include "base/WindowEndpoint.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using korvane::StartUp;

namespace {

class StartUpTest : public testing::Test
{
protected:
    // Builds a fresh StartUp on each call around the same client; the executable path given here
    // is what the share action's Exec line must quote.
    StartUp::Result startUp(int loginToken = 4242, const QStringList& arguments = {},
                            const QString& desktopDataHome = {})
    {
        StartUp s{client, loginToken, QStringLiteral("/opt/korvane/korvane"), arguments, {}, desktopDataHome};
        return s.run();
    }

    // Replaces config.ini wholesale, creating the config folder first, since no start may have run
    // yet.
    void writeConfig(const QByteArray& content)
    {
        QDir(dir.path()).mkpath(QStringLiteral("config"));
        QFile f(run.configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir dir;
    korvane::ScriptedPrompter prompter;
    korvane::Client client{dir.path(), prompter};
    korvane::RunDirectory& run = client.run;
    korvane::ConfigFile& config = client.config;
    korvane::CredentialStore& store = client.store;
    const korvane::Session& session = client.session;
};

TEST_F(StartUpTest, FirstStartPreparesTheRunDirectory)
{
    ASSERT_EQ(startUp(4242), StartUp::Result::Continue);
    for (const char* folder : {"buffer", "buffer/up", "config", "dev", "lib", "lib/qr"})
        EXPECT_TRUE(QFileInfo(run.path(QString::fromLatin1(folder))).isDir()) << folder;
    EXPECT_TRUE(QFileInfo(run.storePath()).isFile());
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(config.read("server", "ip"), "127.0.0.1");
    EXPECT_EQ(config.read("server", "port"), "20116");
    // whwnd holds this start's window token, the one a later start checks for a running client.
    EXPECT_EQ(config.read("EFWindow", "whwnd"), "4242");
    EXPECT_EQ(session.server().host, "127.0.0.1");
    EXPECT_EQ(session.server().port, 20116);
    EXPECT_EQ(session.localVersion(), "v1.2");
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// Invalid ports (zero, negative, non-numeric or empty) fall back to 20116 and are written back.
// 70000 is kept, leading spaces and trailing junk are dropped, and full-width digits read as their
// ASCII values. An empty ip is filled with 127.0.0.1.
TEST_F(StartUpTest, PortsFromTheFile)
{
    const struct
    {
        QByteArray written;
        int used;
        QByteArray stored;
    } cases[] = {{"0", 20116, "20116"},         {"-5", 20116, "20116"},    {"abc", 20116, "20116"},
                 {"", 20116, "20116"},          {"70000", 70000, "70000"}, {" 8080x", 8080, "8080"},
                 {g(u"９０００"), 9000, "9000"}};
    for (const auto& c : cases) {
        writeConfig("[server]\r\nip=\r\nport=" + c.written + "\r\n");

        ASSERT_EQ(startUp(), StartUp::Result::Continue);
        EXPECT_EQ(session.server().port, c.used) << c.written.toStdString();
        EXPECT_EQ(config.read("server", "port"), c.stored) << c.written.toStdString();
        EXPECT_EQ(config.read("server", "ip"), "127.0.0.1");
    }
}

TEST_F(StartUpTest, DisplayListOnlyExactlyY)
{
    writeConfig("[display]\r\nlist=y\r\n");
    startUp();
    EXPECT_TRUE(client.options.showDeviceNames());
    writeConfig("[display]\r\nlist=Y\r\n");
    startUp();
    // Only a lowercase y turns the names on, and a later start with Y turns them back off.
    EXPECT_FALSE(client.options.showDeviceNames());
}

TEST_F(StartUpTest, SecondStartWhileTheFirstRunsAsksAndEnds)
{
    korvane::WindowEndpoint running;
    ASSERT_GT(running.token(), 0);
    writeConfig("[EFWindow]\r\nwhwnd=" + QByteArray::number(running.token()) + "\r\n");
    prompter.script({korvane::box::kAnswerCancel});
    // Cancelling the question ends the process before whwnd is rewritten or the store is created.
    EXPECT_EQ(startUp(999), StartUp::Result::EndProcess);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral(u"程序已运行，是否现在打开窗口？"));
    EXPECT_EQ(prompter.shown()[0].flags, 33);
    EXPECT_EQ(config.read("EFWindow", "whwnd"), QByteArray::number(running.token())); // untouched
    EXPECT_FALSE(QFileInfo::exists(run.storePath()));
}

TEST_F(StartUpTest, StaleOrZeroWindowTokensAreNotLive)
{
    int stale = 0;
    {
        korvane::WindowEndpoint gone;
        stale = gone.token();
    }
    // A destroyed endpoint's token, zero and junk all count as no running client: there is no
    // prompt, and whwnd takes the new token 77.
    for (const QByteArray& token : {QByteArray::number(stale), QByteArray("0"), QByteArray("junk")}) {
        writeConfig("[EFWindow]\r\nwhwnd=" + token + "\r\nehwnd=" + token + "\r\n");
        EXPECT_EQ(startUp(77), StartUp::Result::Continue) << token.toStdString();
        EXPECT_TRUE(prompter.shown().isEmpty());
        EXPECT_EQ(config.read("EFWindow", "whwnd"), "77");
    }
}

TEST_F(StartUpTest, StoreThatCannotBeCreatedEndsWithTheMessage)
{
    // A file where the config folder should be: neither the store nor config.ini can be written.
    QFile blocker(run.path(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(startUp(), StartUp::Result::EndProcess);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral(u"打开数据库失败，请联系作者解决!"));
    EXPECT_EQ(prompter.shown()[0].flags, 0);
}

TEST_F(StartUpTest, DamagedStoreIsRecoveredAndStartUpGoesOn)
{
    QDir(dir.path()).mkpath(QStringLiteral("config"));
    QFile damaged(run.storePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("WCDB this is not what we wrote");
    damaged.close();
    // A store file holding other bytes does not stop the start, and afterwards it opens with the
    // key.
    EXPECT_EQ(startUp(), StartUp::Result::Continue);
    EXPECT_TRUE(prompter.shown().isEmpty());
    korvane::CredentialStore reopened;
    EXPECT_EQ(reopened.open(run.storePath(), "_93"), korvane::CredentialStore::OpenResult::Opened);
}

// A second start with an existing file while a client with a live hand-off endpoint runs: the
// file goes through "exfile", the running client has acted on the signal before the second
// start ends, and nothing is asked.
TEST_F(StartUpTest, SecondStartWithAFileHandsItOverAndEnds)
{
    const QString file = dir.filePath(QStringLiteral(u"巡检 报告.txt"));
    QFile(file).open(QIODevice::WriteOnly);

    // The running client's hand-off endpoint, answering on a thread of its own.
    QThread running;
    // The receiver lives on its own thread so it can answer while the main thread is inside run();
    // the handler reads exfile and then clears it.
    auto* receiver = new korvane::WindowEndpoint;
    QByteArray taken;
    QObject::connect(
        receiver, &korvane::WindowEndpoint::textReceived, receiver,
        [&] {
            taken = config.read("EFWindow", "exfile");
            config.write("EFWindow", "exfile", "");
        },
        Qt::DirectConnection);
    receiver->moveToThread(&running);
    running.start();
    writeConfig("[EFWindow]\r\nehwnd=" + QByteArray::number(receiver->token())
                + "\r\nwhwnd=" + QByteArray::number(receiver->token()) + "\r\n");

    // The path with its space is passed as two arguments, yet exfile must hold the whole native
    // path, so run joins them back.
    EXPECT_EQ(startUp(5, file.split(QLatin1Char(' '))), StartUp::Result::EndProcess);
    EXPECT_EQ(taken, korvane::gbk::encode(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(prompter.shown().isEmpty());
    // Handing the file over ends the process before the store is created.
    EXPECT_FALSE(QFileInfo::exists(run.storePath()));

    // The endpoint is deleted on its own thread, and this waits until that is done before the
    // thread is stopped.
    QMetaObject::invokeMethod(
        receiver, [receiver] { delete receiver; }, Qt::BlockingQueuedConnection);
    running.quit();
    running.wait();
}

// On a Linux desktop every normal start writes the share action for the configured types; an
// empty list writes none.
TEST_F(StartUpTest, ShareActionForTheConfiguredTypes)
{
    const QString dataHome = dir.filePath(QStringLiteral("xdg-data"));
    const QString entry = dataHome + QStringLiteral("/applications/korvane-share.desktop");
    writeConfig("[share]\r\ntype=\r\n");
    ASSERT_EQ(startUp(4242, {}, dataHome), StartUp::Result::Continue);
    EXPECT_FALSE(QFileInfo::exists(entry));

    // The leading dot is dropped and the empty element skipped, giving one MIME type per extension
    // in order; Exec quotes the executable path before %f.
    writeConfig("[share]\r\ntype=txt|.png||jpg\r\n");
    ASSERT_EQ(startUp(4242, {}, dataHome), StartUp::Result::Continue);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("\nMimeType=text/plain;image/png;image/jpeg;")) << content.toStdString();
    EXPECT_TRUE(content.contains("\nExec=\"/opt/korvane/korvane\" %f\n")) << content.toStdString();
}

} // namespace
