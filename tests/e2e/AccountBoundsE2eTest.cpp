// One account cannot take the server's sessions, a flood of wrong passwords from other
// addresses cannot keep an account's owner out, logins in progress are not undone, registration
// lists no accounts, and passwords stored at the old cost are hashed again at the next login.
// The attackers come from other loopback addresses (127.0.0.2 and up) than the honest client.
#include "E2eSupport.h"
#include "StoredData.h"

#include <QThread>

#include <vector>

using namespace korvane::e2e;

namespace {

class AccountBounds : public LimitedServerTest
{
protected:
    std::unique_ptr<TestClient> from(const QString& address)
    {
        auto c = std::make_unique<TestClient>(server.port(), address);
        EXPECT_TRUE(c->connected()) << address.toStdString();
        return c;
    }

    void addUser(const char* name, int level)
    {
        const auto result = server.admin({QStringLiteral("user"), QStringLiteral("add"), QString::fromLatin1(name),
                                          QStringLiteral("korvane1"), QStringLiteral("来宾"), QString::number(level)});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }

    static bool stillLoggedIn(TestClient& c)
    {
        c.send(u"设名", "10001");
        const auto reply = c.waitForAny({u"设名", u"提示"});
        return reply && reply->code == g(u"设名");
    }
};

TEST_F(AccountBounds, ALoginBeyondTheAccountsSessionsEndsItsOldestSession)
{
    start({QStringLiteral("--max-sessions-per-account"), QStringLiteral("2")});
    auto oldest = loggedIn("unit01");
    auto middle = loggedIn("unit01");
    auto other = loggedIn("dept01");
    auto newest = loggedIn("unit01");
    EXPECT_EQ(oldest->payloadOf(u"提示"), QByteArray("48") + g(u"该账号同时登录的会话已达2个,最早登录的本会话已结束"));
    EXPECT_FALSE(stillLoggedIn(*oldest));
    EXPECT_TRUE(stillLoggedIn(*middle));
    EXPECT_TRUE(stillLoggedIn(*newest));
    EXPECT_TRUE(stillLoggedIn(*other));
}

// A self-registered account (level 0) logged in again and again from several addresses
// cannot keep an account with rights out: when the server is full, a level-0 session gives
// up its place, and level-0 sessions together are bounded.
TEST_F(AccountBounds, SessionsOfAnAccountWithoutRightsNeverKeepOutOneWithRights)
{
    start({QStringLiteral("--max-sessions"), QStringLiteral("4"), QStringLiteral("--max-level0-sessions"),
           QStringLiteral("3")});
    addUser("guest0001", 0);
    std::vector<std::unique_ptr<TestClient>> guests;
    for (int i = 0; i < 3; ++i) {
        guests.push_back(from(QStringLiteral("127.0.0.%1").arg(2 + i)));
        ASSERT_EQ(guests.back()->login("guest0001", kDemoPassword).size(), 3) << i;
    }
    auto refused = from(QStringLiteral("127.0.0.5"));
    EXPECT_EQ(refused->login("guest0001", kDemoPassword).size(), 1);
    EXPECT_EQ(refused->payloadOf(u"提示"), QByteArray("16") + g(u"未分配权限的账号登录的会话已达3个,请稍后再试"));
    // Four connections: the server is full. The administrator still gets in, twice.
    auto admin = loggedIn("admin01");
    answered(*admin);
    auto again = loggedIn("admin01");
    answered(*again);
    int closed = 0;
    for (auto& guest : guests)
        closed += guest->waitForDisconnected(2000) ? 1 : 0;
    EXPECT_GE(closed, 1);
}

TEST_F(AccountBounds, ALoggedInSessionThatSendsNothingForLongIsClosed)
{
    start({QStringLiteral("--logged-in-idle-seconds"), QStringLiteral("2")});
    auto idle = loggedIn("unit01");
    EXPECT_TRUE(idle->waitForDisconnected(6000));
}

// Wrong passwords for admin01 from other addresses fill the queue of password checks; the
// owner's address, which has logged in before, is still checked (ahead of them) and let in.
TEST_F(AccountBounds, TheOwnersLoginIsCheckedAheadOfAFloodOfWrongOnes)
{
    start({QStringLiteral("--max-queued-checks"), QStringLiteral("4"), QStringLiteral("--login-failures"),
           QStringLiteral("2")});
    answered(*loggedIn("admin01")); // the owner's address is known from now on
    std::vector<std::unique_ptr<TestClient>> flood;
    for (int i = 0; i < 40; ++i) {
        flood.push_back(from(QStringLiteral("127.0.0.%1").arg(2 + i % 8)));
        flood.back()->send(u"登录", "admin01\r\nwrong-password");
    }
    auto owner = client();
    const QList<QByteArray> reply = owner->login("admin01", kDemoPassword);
    ASSERT_EQ(reply.size(), 3) << "refused: " << owner->payloadOf(u"提示", 100).toStdString();
    answered(*owner);
    int busy = 0;
    for (auto& guess : flood) {
        if (guess->payloadOf(u"提示") == QByteArray("16") + g(u"服务器忙,请稍后再登录"))
            ++busy;
    }
    EXPECT_GT(busy, 0) << "the queue was full for the flood";
}

// Connections waiting for their password checks are logins in progress: a new connection
// neither closes one of them nor counts them among the connections not logged in. (Hashes of
// 128 MiB and three passes keep the checks waiting long enough for the late connection to find
// them so.)
TEST_F(AccountBounds, ALoginWhosePasswordCheckIsQueuedIsNeverClosed)
{
    start({QStringLiteral("--max-before-login"), QStringLiteral("3"), QStringLiteral("--password-memory-kib"),
           QStringLiteral("131072"), QStringLiteral("--password-passes"), QStringLiteral("3")});
    std::vector<std::unique_ptr<TestClient>> logins;
    for (int i = 0; i < 3; ++i) {
        logins.push_back(client());
        logins.back()->send(u"登录", QByteArray(i == 0 ? "dept01" : "unit01") + "\r\nkorvane1");
    }
    QThread::msleep(200); // the server reads the three logins and queues their checks
    auto late = client();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(logins[i]->payloadOf(u"登录").startsWith(g(u"成功"))) << i;
    EXPECT_TRUE(late->sync());
}

TEST_F(AccountBounds, RegistrationIsThrottledPerAddressAndWantsWholeGbkNames)
{
    start({QStringLiteral("--login-failures"), QStringLiteral("2")});
    const struct
    {
        QByteArray name;
        QByteArray notice;
    } cases[] = {
        {"unit01", g(u"用户名已存在,请换一个用户名")},
        {QByteArray("newuser\xB0", 8), g(u"用户名含有控制字符或不完整的汉字,账号未创建")},
        {QByteArray("new\x01user", 8), g(u"用户名含有控制字符或不完整的汉字,账号未创建")},
        {"dept01", g(u"用户名已存在,请换一个用户名")},
        {"admin01", g(u"用户名已存在,请换一个用户名")}, // the third counted: from now on it waits
        {"nobody99", g(u"注册过于频繁,账号未创建,请1秒后再试")},
        {"audit01", g(u"注册过于频繁,账号未创建,请1秒后再试")},
    };
    auto prober = from(QStringLiteral("127.0.0.2"));
    for (const auto& item : cases) {
        prober->send(u"注册", item.name + "\r\nsecret12\r\n" + g(u"探测"));
        EXPECT_EQ(prober->payloadOf(u"提示"), QByteArray("16") + item.notice) << item.name.toHex().toStdString();
    }
    // Another address registers as before.
    auto c = client();
    c->send(u"注册", "newuser1\r\nsecret12\r\n" + g(u"新人"));
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("64") + g(u"注册成功,请等待管理员分配权限后登录使用"));
}

// Passwords stored at libsodium's "interactive" cost (64 MiB) are hashed again at the server's
// cost (19 MiB, two passes) at their next successful login, which ends no session.
TEST_F(AccountBounds, APasswordStoredAtTheOldCostIsHashedAgainAtLogin)
{
    start({});
    const auto added = server.admin({QStringLiteral("--password-memory-kib"), QStringLiteral("65536"),
                                     QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("veteran1"),
                                     QStringLiteral("korvane1"), QStringLiteral("老用户"), QStringLiteral("10001")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    StoredData stored(server.databasePath());
    const auto hashOf = [&](const QByteArray& name) {
        return stored.value(QStringLiteral("SELECT password_hash FROM users WHERE name = ?"), {name}).toString();
    };
    EXPECT_TRUE(hashOf("veteran1").startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")))
        << hashOf("veteran1").toStdString();
    EXPECT_TRUE(hashOf("unit01").startsWith(QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$")))
        << hashOf("unit01").toStdString();
    auto first = loggedIn("veteran1");
    EXPECT_TRUE(hashOf("veteran1").startsWith(QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$")))
        << hashOf("veteran1").toStdString();
    auto second = loggedIn("veteran1");
    EXPECT_TRUE(stillLoggedIn(*first));
    EXPECT_TRUE(stillLoggedIn(*second));
}

} // namespace
