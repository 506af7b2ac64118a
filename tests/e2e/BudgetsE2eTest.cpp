// The budgets that keep guessing, unpacking, unread replies and unfinished uploads from wearing
// the server down, each tried with a small limit set on the command line while an honest
// session is served.
#include "E2eSupport.h"
#include "Flows.h"
#include "text/DigestText.h"
#include "text/SplitText.h"
#include "wire/PackedBlock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>

#include <filesystem>
#include <string>
#include <vector>

using namespace korvane::e2e;
using korvane::DigestText;
using korvane::Pack;

namespace {

class Budgets : public LimitedServerTest
{
protected:
    // A login on a connection of its own: the "登录" reply's first line and the notice before it.
    struct Attempt
    {
        QByteArray result;
        QByteArray notice;
    };
    Attempt attempt(QByteArrayView name, QByteArrayView password)
    {
        auto c = client();
        const QList<QByteArray> lines = c->login(name, password);
        Attempt a{lines.value(0), {}};
        if (c->has(u"提示"))
            a.notice = c->payloadOf(u"提示");
        return a;
    }

    // Gives device SB10001-01 an archive of `size` random bytes (they do not pack smaller).
    QByteArray bigArchive(qsizetype size)
    {
        QByteArray content(size, Qt::Uninitialized);
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32*>(content.data()), size / 4);
        const QString path = server.folder() + QStringLiteral("/big.h");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const auto result =
            server.admin({QStringLiteral("device"), QStringLiteral("archive"), QStringLiteral("SB10001-01"), path});
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return content;
    }

    QString uploadFolder() const { return server.databasePath() + QStringLiteral(".uploads"); }

    QStringList uploadFiles() const { return QDir(uploadFolder()).entryList(QDir::Files | QDir::Hidden); }

    // What the server holds open in its upload folder: an upload file may have no name at all
    // (Linux's unnamed temporary files), so its open descriptors are what shows it.
    std::vector<std::string> openUploadFiles() const
    {
        std::vector<std::string> open;
        const std::string folder = QDir(uploadFolder()).canonicalPath().toStdString() + "/";
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(server.processId()) + "/fd", error)) {
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (!error && target.starts_with(folder))
                open.push_back(target.substr(folder.size()));
        }
        return open;
    }
};

TEST_F(Budgets, FailedLoginsAcrossConnectionsMakeFurtherOnesWait)
{
    start({QStringLiteral("--login-failures"), QStringLiteral("2"), QStringLiteral("--login-backoff-max-seconds"),
           QStringLiteral("1")});
    // Each guess on a new connection: the count is the account's and the address's, not the
    // connection's.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attempt("unit01", "wrong-password").result, g(u"假")) << i;
    // Now even the right password waits, and so does another account from the same address.
    const QByteArray waitNotice = QByteArray("16") + g(u"登录失败次数过多,请1秒后再试");
    const Attempt right = attempt("unit01", kDemoPassword);
    EXPECT_EQ(right.result, g(u"假"));
    EXPECT_EQ(right.notice, waitNotice);
    EXPECT_EQ(attempt("dept01", kDemoPassword).notice, waitNotice);

    // After the wait the right password works and clears the count: one more failure is free.
    QThread::msleep(1100);
    EXPECT_EQ(attempt("unit01", kDemoPassword).result, g(u"成功"));
    EXPECT_EQ(attempt("unit01", "wrong-password").notice, QByteArray("16") + g(u"用户名或密码错误,请重新输入"));
    answered(*loggedIn("unit01"));
}

// Logins beyond the password checks allowed to wait, in all or from one address (the test's
// clients all come from one), are refused as busy.
class QueuedChecks : public Budgets, public ::testing::WithParamInterface<const char*>
{};

TEST_P(QueuedChecks, LoginsBeyondThemAreRefusedAsBusy)
{
    start({QString::fromLatin1(GetParam()), QStringLiteral("1")});
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(client());
        clients.back()->send(u"登录", "unit01\r\nkorvane1");
    }
    // The first check is queued; the others come while it waits or runs.
    EXPECT_EQ(clients[0]->payloadOf(u"登录").left(g(u"成功").size()), g(u"成功"));
    int busy = 0;
    for (int i = 1; i < 4; ++i) {
        const QByteArray reply = clients[i]->payloadOf(u"登录");
        if (reply == g(u"假")) {
            EXPECT_EQ(clients[i]->payloadOf(u"提示"), QByteArray("16") + g(u"服务器忙,请稍后再登录"));
            ++busy;
        } else {
            EXPECT_EQ(reply.left(g(u"成功").size()), g(u"成功")) << i;
        }
    }
    EXPECT_GE(busy, 1);
    // Once the queue is free, a login is checked again.
    answered(*loggedIn("unit01"));
}

INSTANTIATE_TEST_SUITE_P(Limits, QueuedChecks,
                         ::testing::Values("--max-queued-checks", "--max-queued-checks-per-address"));

TEST_F(Budgets, UnpackingBeforeLoginIsBounded)
{
    start({QStringLiteral("--max-inflate-before-login-mib"), QStringLiteral("1")});
    // "版本" with a payload the handler ignores: each block unpacks to 600 KB.
    const QByteArray large = Pack(g(u"版本") + QByteArray(600 * 1000, 'x'));
    auto flooder = client();
    flooder->sendRaw(large);
    EXPECT_FALSE(flooder->payloadOf(u"版本").isEmpty());
    flooder->sendRaw(large);
    EXPECT_TRUE(flooder->waitForDisconnected());

    // A logged-in session has no such budget.
    auto honest = loggedIn("unit01");
    for (int i = 0; i < 3; ++i) {
        honest->sendRaw(large);
        EXPECT_FALSE(honest->payloadOf(u"版本").isEmpty()) << i;
    }
    answered(*honest);
}

TEST_F(Budgets, RepliesWaitForAClientThatDoesNotReadThenFollow)
{
    server.captureLog(QStringLiteral("korvane.server.net.info=true"));
    start({QStringLiteral("--piece-size"), QStringLiteral("1048576")});
    const QByteArray archive = bigArchive(15 * 1024 * 1024);
    auto reader = loggedIn("unit01");
    reader->send(u"读取", "1[&0&]SB10001-01[&0&]unit01");
    ASSERT_EQ(reader->payloadOf(u"读取"), DigestText(archive));
    // Every piece asked for at once, nothing read meanwhile.
    reader->send(u"文取");
    for (int i = 0; i < 16; ++i)
        reader->send(u"文传");
    // The server answers the reader's requests, as far as it can, while another session logs in.
    answered(*loggedIn("dept01"));

    // Reading now, the client gets every piece in order and the digest.
    ASSERT_EQ(reader->payloadOf(u"文备"), QByteArray::number(archive.size()));
    QByteArray received;
    for (int i = 0; i < 15; ++i)
        received += reader->payloadOf(u"文传");
    EXPECT_EQ(reader->payloadOf(u"文完"), DigestText(archive));
    EXPECT_TRUE(received == archive);
    server.stop();
    EXPECT_TRUE(server.log().contains(QStringLiteral("its requests wait until it reads")));
}

TEST_F(Budgets, UnsentRepliesOfAllSessionsAreBounded)
{
    server.captureLog(QStringLiteral("korvane.server.net.info=true"));
    start({QStringLiteral("--piece-size"), QStringLiteral("1048576"), QStringLiteral("--max-unsent-mib"),
           QStringLiteral("1")});
    bigArchive(15 * 1024 * 1024);
    auto hog = loggedIn("unit01");
    hog->send(u"读取", "1[&0&]SB10001-01[&0&]unit01");
    ASSERT_FALSE(hog->payloadOf(u"读取").isEmpty());
    hog->send(u"文取");
    for (int i = 0; i < 16; ++i)
        hog->send(u"文传");
    // The server answers the hog's requests while the honest session logs in.
    auto honest = loggedIn("dept01");
    answered(*honest);
    // The one that asked and did not read is closed; the honest one goes on.
    EXPECT_TRUE(hog->waitForDisconnected());
    answered(*honest);
    server.stop();
    EXPECT_TRUE(server.log().contains(QStringLiteral("unsent bytes while all sessions hold")));
}

TEST_F(Budgets, UnfinishedUploadsWaitInFilesRemovedWithTheSession)
{
    start({});
    {
        auto c = loggedIn("unit01");
        c->send(u"一备", "unit01[&0&]C:\\share\\..\\..\\evil.txt");
        ASSERT_TRUE(c->waitFor(u"一传").has_value());
        c->send(u"一传", QByteArray(50000, 'a'));
        ASSERT_TRUE(c->waitFor(u"一传").has_value());
        // One file in the upload folder, its name (if it has one) the server's own.
        const std::vector<std::string> open = openUploadFiles();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].find("evil"), std::string::npos) << open[0];
        for (const QString& name : uploadFiles())
            EXPECT_TRUE(name.startsWith(QStringLiteral("upload-"))) << name.toStdString();
    }
    // The session closed with its upload unfinished: the file goes with it.
    auto honest = loggedIn("unit01");
    ASSERT_TRUE(honest->sync());
    EXPECT_TRUE(openUploadFiles().empty());
    EXPECT_TRUE(uploadFiles().isEmpty());

    // A finished upload is stored and leaves no file behind.
    const QByteArray content(300000, 'b');
    ASSERT_TRUE(UploadShare(*honest, "unit01", "b.txt", content));
    EXPECT_EQ(korvane::SplitText(honest->payloadOf(u"一完"), "[&0&]").value(0).toByteArray(), g(u"成功"));
    EXPECT_TRUE(openUploadFiles().empty());
    EXPECT_TRUE(uploadFiles().isEmpty());
}

} // namespace
