// Two servers on one PostgreSQL database: what one of them does reaches the sessions of the
// other (a shared message, a level set with an admin command, a plan reminder), and a plan item
// fires once, by whichever server is alive. Runs only on PostgreSQL.
#include "E2eSupport.h"
#include "ScratchPostgres.h"
#include "text/SplitText.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace korvane::e2e;

namespace {

QList<QByteArray> fields(const QByteArray& payload)
{
    QList<QByteArray> out;
    for (const QByteArrayView field : korvane::SplitText(payload, "[&0&]"))
        out.append(field.toByteArray());
    return out;
}

class Cluster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!first.onPostgres())
            GTEST_SKIP() << "two servers share a PostgreSQL database only";
        second.shareDatabaseOf(first);
    }

    // Starts both servers, the first with the demo organization, with `arguments` each.
    void startBoth(const QStringList& arguments = {})
    {
        ASSERT_TRUE(first.start(arguments)) << first.error().toStdString();
        ASSERT_TRUE(second.start(arguments, false)) << second.error().toStdString();
    }

    static std::unique_ptr<TestClient> loggedIn(const ServerProcess& server, QByteArrayView name)
    {
        auto c = std::make_unique<TestClient>(server.port());
        EXPECT_EQ(c->login(name, kDemoPassword).size(), 3) << "login of " << name.toByteArray().toStdString();
        return c;
    }

    bool setTime(const QTime& time) const
    {
        QFile file(clockFile());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(QDateTime(QDate(2026, 3, 5), time).toString(Qt::ISODate).toLatin1()) > 0;
    }
    QString clockFile() const { return first.folder() + QStringLiteral("/now"); }
    QStringList clockArguments() const
    {
        return {QStringLiteral("--clock-file"), clockFile(), QStringLiteral("--schedule-tick-ms"),
                QStringLiteral("50")};
    }

    // Saves an hourly item at minute 5 for the plan of SB10001-01, to dept01 and unit01.
    static void saveHourlyItem(TestClient& c)
    {
        c.send(u"计添",
               "unit01[&0&][&1&]SB10001-01[&1&]dept01|unit01[&1&]" + g(u"分") + "[&1&]5[&1&]" + g(u"巡检锅炉"));
        EXPECT_EQ(c.payloadOf(u"计添"), g(u"计划已保存:新增1项,修改0项,删除0项"));
    }

    ServerProcess first;
    ServerProcess second;
};

TEST_F(Cluster, SharedMessageReachesARecipientOnTheOtherServer)
{
    ASSERT_NO_FATAL_FAILURE(startBoth());
    auto sender = loggedIn(first, "unit01");
    auto recipient = loggedIn(second, "dept01");
    auto bystander = loggedIn(second, "admin01");
    ASSERT_TRUE(UploadShare(*sender, "unit01", "plan.doc", "some bytes"));
    const QByteArray reference = fields(sender->payloadOf(u"一完")).value(1);
    ASSERT_FALSE(reference.isEmpty());

    sender->send(u"企消", "unit01[&0&]dept01[&0&]" + g(u"请查收检修计划") + "[&0&]" + reference + "[&0&]x");
    EXPECT_TRUE(sender->payloadOf(u"企消").startsWith(g(u"消息已发送")));
    const auto notice = recipient->waitFor(u"提示");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->payload.startsWith("64"));
    EXPECT_TRUE(notice->payload.contains(g(u"请查收检修计划")));
    EXPECT_TRUE(notice->payload.contains(reference));
    // Only the recipient sees it, and the sender does not see it twice through the other server.
    ASSERT_TRUE(bystander->sync());
    EXPECT_FALSE(bystander->has(u"提示"));
    ASSERT_TRUE(sender->sync());
    EXPECT_FALSE(sender->has(u"提示"));
}

// Each server keeps index replies ready; a device changed through the first is in the next
// index the second answers, though the second had answered that index before.
TEST_F(Cluster, DeviceChangedThroughOneServerIsInTheNextIndexOfTheOther)
{
    ASSERT_NO_FATAL_FAILURE(startBoth());
    auto editor = loggedIn(first, "unit01");
    auto reader = loggedIn(second, "dept01");
    const QList<QByteArray> before = IndexEntry(*reader, "10000", "2");
    ASSERT_EQ(before.size(), 7);
    ASSERT_NE(before.mid(3, 3), (QList<QByteArray>{"7", "6", "pw-cluster"}));

    const Download archive = DownloadArchive(*editor, 2, "SB10001-02", "unit01");
    ASSERT_TRUE(archive.complete);
    ASSERT_TRUE(UploadArchive(*editor, "10001", 2, "SB10001-02", "unit01",
                              WithShownColumns(archive.content, "7", "6", "pw-cluster")));
    EXPECT_EQ(editor->payloadOf(u"提示"), QByteArray("64") + g(u"档案保存成功"));

    for (const char* node : {"10000", "10001"}) {
        const QList<QByteArray> after = IndexEntry(*reader, node, "2");
        ASSERT_EQ(after.size(), 7) << node;
        EXPECT_EQ(after.mid(3, 3), (QList<QByteArray>{"7", "6", "pw-cluster"})) << node;
    }
}

TEST_F(Cluster, LevelSetWithTheAdminCommandReachesSessionsOnBothServers)
{
    ASSERT_NO_FATAL_FAILURE(startBoth());
    auto onFirst = loggedIn(first, "unit01");
    auto onSecond = loggedIn(second, "unit01");
    const auto result = first.admin(
        {QStringLiteral("user"), QStringLiteral("set-level"), QStringLiteral("unit01"), QStringLiteral("20001")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(onFirst->payloadOf(u"权限"), QByteArray("20001"));
    EXPECT_EQ(onSecond->payloadOf(u"权限"), QByteArray("20001"));
}

// A password changed in a session on one server ends the account's sessions on the other,
// and so does one set with the admin command; a rehash at another cost ends none.
TEST_F(Cluster, PasswordChangeEndsTheAccountsSessionsOnBothServers)
{
    ASSERT_NO_FATAL_FAILURE(startBoth());
    const QByteArray ended = QByteArray("48") + g(u"该账号的密码已修改,请用新密码重新登录");
    auto changer = loggedIn(first, "unit01");
    auto onSecond = loggedIn(second, "unit01");
    auto bystander = loggedIn(second, "dept01");
    changer->send(u"改密", g(u"unit01\r\nkorvane1\r\nnewpass99\r\n锅炉车间设备员"));
    EXPECT_EQ(changer->payloadOf(u"改密"), g(u"修改成功"));
    EXPECT_EQ(onSecond->payloadOf(u"提示"), ended);

    TestClient again(first.port());
    ASSERT_EQ(again.login("unit01", "newpass99").size(), 3);
    const auto result = second.admin({QStringLiteral("user"), QStringLiteral("set-password"), QStringLiteral("unit01"),
                                      QStringLiteral("thirdpass7")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(again.payloadOf(u"提示"), ended);
    bystander->send(u"设名", "10000");
    EXPECT_FALSE(bystander->payloadOf(u"设名").isEmpty());
    EXPECT_FALSE(bystander->has(u"提示"));
}

TEST_F(Cluster, PlanItemFiresOnceWithBothServersRunning)
{
    ASSERT_TRUE(setTime(QTime(8, 4, 50)));
    ASSERT_NO_FATAL_FAILURE(startBoth(clockArguments()));
    auto onFirst = loggedIn(first, "unit01");
    auto onSecond = loggedIn(second, "dept01");
    saveHourlyItem(*onFirst);

    ASSERT_TRUE(setTime(QTime(8, 5, 10)));
    for (TestClient* c : {onFirst.get(), onSecond.get()}) {
        const auto notice = c->waitFor(u"提示");
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->payload.endsWith("\r\n" + g(u"巡检锅炉")));
    }
    // Both servers have looked at 08:05 many times over by now: no second reminder.
    for (TestClient* c : {onFirst.get(), onSecond.get()})
        EXPECT_FALSE(c->waitFor(u"提示", 1500)) << "a second reminder";
}

TEST_F(Cluster, PlanItemStillFiresWhenOneServerWasKilled)
{
    ASSERT_TRUE(setTime(QTime(8, 4, 50)));
    ASSERT_NO_FATAL_FAILURE(startBoth(clockArguments()));
    {
        auto c = loggedIn(first, "unit01");
        saveHourlyItem(*c);
    }
    auto recipient = loggedIn(second, "dept01");
    ASSERT_TRUE(first.sendSignal(SIGKILL));
    EXPECT_EQ(first.stop(), -1);

    ASSERT_TRUE(setTime(QTime(8, 5, 10)));
    const auto notice = recipient->waitFor(u"提示");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->payload.endsWith("\r\n" + g(u"巡检锅炉")));
    EXPECT_FALSE(recipient->waitFor(u"提示", 1500)) << "a second reminder";
}

// The demo database moved from SQLite to PostgreSQL with the command, then served from there.
TEST(Migrate, DemoDatabaseIsCopiedVerifiedAndServed)
{
    if (korvane::testing::TestPostgresAddress().isEmpty())
        GTEST_SKIP() << "a PostgreSQL run only";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_EQ(QProcess::execute(ServerProcess::executable(), {QStringLiteral("--db"), file, QStringLiteral("demo")}),
              0);
    korvane::testing::ScratchPostgres empty; // the target
    ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
    const QString target = empty.address();
    ServerProcess server;
    server.useDatabase(target);

    QProcess migrate;
    migrate.start(ServerProcess::executable(),
                  {QStringLiteral("migrate"), QStringLiteral("--from"), file, QStringLiteral("--to"), target});
    ASSERT_TRUE(migrate.waitForFinished(120000));
    const QString out = QString::fromUtf8(migrate.readAllStandardOutput());
    ASSERT_EQ(migrate.exitCode(), 0) << migrate.readAllStandardError().toStdString() << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("devices: ")) && out.contains(QStringLiteral("(copy the same)")))
        << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("DIFFERS")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("copied and verified\n"))) << out.toStdString();

    // Again into the same database: refused, nothing changed.
    QProcess again;
    again.start(ServerProcess::executable(),
                {QStringLiteral("migrate"), QStringLiteral("--from"), file, QStringLiteral("--to"), target});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitCode(), 1);
    EXPECT_TRUE(again.readAllStandardError().contains("not empty"));

    // The same devices from either database, and a demo user logs in on the copy.
    QProcess fromFile;
    fromFile.start(ServerProcess::executable(),
                   {QStringLiteral("--db"), file, QStringLiteral("device"), QStringLiteral("list")});
    ASSERT_TRUE(fromFile.waitForFinished(30000));
    const auto fromCopy = server.admin({QStringLiteral("device"), QStringLiteral("list")});
    EXPECT_EQ(fromCopy.exitCode, 0);
    EXPECT_FALSE(fromCopy.out.isEmpty());
    EXPECT_EQ(fromCopy.out, QString::fromUtf8(fromFile.readAllStandardOutput()));
    ASSERT_TRUE(server.start({}, false)) << server.error().toStdString();
    TestClient c(server.port());
    EXPECT_EQ(c.login("unit01", kDemoPassword).size(), 3);
}

} // namespace
