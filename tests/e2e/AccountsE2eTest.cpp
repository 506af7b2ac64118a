// Version, login, registration, password and nickname changes, permission pushes, and the
// rule that nothing but those works before a login.
#include "E2eSupport.h"

using namespace korvane::e2e;

namespace {

// No members of its own; every test relies on the demo accounts of the server that DemoServerTest
// provides.
class Accounts : public DemoServerTest
{};

TEST_F(Accounts, FirstLineNamesTheBoundPortAndVersionIsAnswered)
{
    // The first output line must report the port actually bound, which the test reads back from
    // server.port().
    EXPECT_EQ(server.firstLine(), QStringLiteral("listening on 127.0.0.1:%1").arg(server.port()));
    auto c = client();
    c->send(u"版本");
    // The version reply carries only the version text, with no numeric prefix.
    EXPECT_EQ(c->payloadOf(u"版本"), QByteArray("v1.2"));
}

TEST_F(Accounts, DemoAccountsLogInWithNicknameAndLevel)
{
    const struct
    {
        const char* name;
        const char16_t* nickname;
        const char* level;
    } accounts[] = {{"admin01", u"系统管理员", "999999"},
                    {"audit01", u"审计员", "888888"},
                    {"dept01", u"动力部主管", "10000"},
                    {"unit01", u"锅炉车间设备员", "10001"}};
    for (const auto& account : accounts) {
        auto c = client();
        // A successful login replies three lines; the nickname is the second and the level the
        // third.
        const QList<QByteArray> lines = c->login(account.name, kDemoPassword);
        ASSERT_EQ(lines.size(), 3) << account.name;
        EXPECT_EQ(lines[1], g(account.nickname));
        EXPECT_EQ(lines[2], QByteArray(account.level));
    }
}

TEST_F(Accounts, FailedLoginSaysWhyAndRepliesOneLine)
{
    const struct
    {
        QByteArray name;
        QByteArray password;
    } attempts[] = {{"unit01", "wrong-password"}, {"nobody99", kDemoPassword}, {"", ""}};
    for (const auto& attempt : attempts) {
        auto c = client();
        EXPECT_EQ(c->login(attempt.name, attempt.password).size(), 1) << attempt.name.toStdString();
        // Notices carry a numeric prefix ahead of their text: 16 with refusals, 64 with successes
        // in these tests.
        EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"用户名或密码错误,请重新输入"));
        // Still not logged in: the tree is refused.
        c->send(u"树名");
        EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"请先登录"));
        // sync waits until the server has answered everything sent, so has() afterwards shows a
        // reply never came.
        ASSERT_TRUE(c->sync());
        EXPECT_FALSE(c->has(u"树名"));
    }
}

TEST_F(Accounts, RepeatedFailedLoginsCloseTheConnection)
{
    auto c = client();
    // Five wrong passwords on one connection; the server must close it rather than keep refusing.
    for (int i = 0; i < 5; ++i)
        c->login("unit01", "wrong-password");
    EXPECT_TRUE(c->waitForDisconnected());
}

TEST_F(Accounts, NothingButVersionLoginAndRegistrationBeforeLogin)
{
    auto c = client();
    // Every request code but version, login and registration, each sent with a level as payload.
    const char16_t* codes[] = {u"树名", u"设名", u"读取", u"文取", u"文传", u"上备", u"上传", u"上完", u"一备",
                               u"一传", u"一完", u"企用", u"企消", u"用一", u"计取", u"计添", u"改密"};
    for (const char16_t* code : codes) {
        c->send(code, "10001");
        EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"请先登录")) << QString::fromUtf16(code).toStdString();
    }
    ASSERT_TRUE(c->sync());
    // payloadOf consumed each refusal, so an empty inbox means nothing else came back.
    EXPECT_EQ(c->inboxSize(), 0);
}

TEST_F(Accounts, RegistrationMakesALevelZeroAccountThatBrowsesNothing)
{
    auto c = client();
    // Payload lines: name, password, nickname, QQ number.
    c->send(u"注册", g(u"newuser1\r\nsecret12\r\n新同事\r\n12345"));
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("64") + g(u"注册成功,请等待管理员分配权限后登录使用"));

    const QList<QByteArray> lines = c->login("newuser1", "secret12");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], g(u"新同事"));
    // A new account has level 0, so even browsing unit 10001 is refused.
    EXPECT_EQ(lines[2], QByteArray("0"));
    c->send(u"设名", "10001");
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"浏览权限等级不够,请联系管理员"));
    ASSERT_TRUE(c->sync());
    EXPECT_FALSE(c->has(u"设名"));
}

TEST_F(Accounts, RegistrationRefusesTakenAndInvalidAccounts)
{
    const struct
    {
        const char16_t* payload;
        const char16_t* notice;
    } cases[] = {
        {u"unit01\r\nsecret12\r\n重名\r\n", u"用户名已存在,请换一个用户名"},
        {u"short\r\nsecret12\r\n太短\r\n", u"用户名长度应为6到32个字节,账号未创建"},
        {u"has blank\r\nsecret12\r\n空格\r\n", u"用户名不可包含空格、逗号、引号、下划线、竖线或方括号,账号未创建"},
        {u"under_score\r\nsecret12\r\n下划线\r\n", u"用户名不可包含空格、逗号、引号、下划线、竖线或方括号,账号未创建"},
        {u"goodname\r\nsec\r\n密码短\r\n", u"密码长度应为6到64个字节,账号未创建"},
        {u"goodname\r\nsecret12\r\n　 \r\n", u"昵称不能为空,账号未创建"},
        {u"goodname\r\nsecret12\r\n昵称\r\nabc", u"QQ号只能由数字组成,账号未创建"},
        {u"goodname\r\nsecret12", u"注册信息不完整,账号未创建"},
    };
    // All cases go over one connection, so a refused registration does not end the session.
    auto c = client();
    for (const auto& item : cases) {
        c->send(u"注册", g(item.payload));
        EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(item.notice))
            << QString::fromUtf16(item.payload).toStdString();
    }
    // None of them was made.
    EXPECT_EQ(c->login("goodname", "secret12").size(), 1);
}

TEST_F(Accounts, PasswordChangeChecksTheCurrentPasswordAndLogsOut)
{
    auto c = loggedIn("unit01");
    // Lines: account name, current password, new password, nickname.
    c->send(u"改密", g(u"unit01\r\nnot-the-password\r\nnewpass99\r\n锅炉车间设备员"));
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"当前密码输入错误,未修改"));
    ASSERT_TRUE(c->sync());
    EXPECT_FALSE(c->has(u"改密"));

    c->send(u"改密", g(u"unit01\r\nkorvane1\r\nnewpass99\r\n锅炉工"));
    // Success comes as a 改密 reply, not as a notice.
    EXPECT_EQ(c->payloadOf(u"改密"), g(u"修改成功"));
    // The session must log in again.
    c->send(u"树名");
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"请先登录"));

    auto again = client();
    // The old password no longer works, and the new one brings the new nickname.
    EXPECT_EQ(again->login("unit01", kDemoPassword).size(), 1);
    const QList<QByteArray> lines = again->login("unit01", "newpass99");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], g(u"锅炉工"));
}

TEST_F(Accounts, NicknameChangeKeepsThePassword)
{
    auto c = loggedIn("dept01");
    // Giving the current password as the new one changes only the nickname.
    c->send(u"改密", g(u"dept01\r\nkorvane1\r\nkorvane1\r\n新主管"));
    EXPECT_EQ(c->payloadOf(u"改密"), g(u"修改成功"));
    const QList<QByteArray> lines = client()->login("dept01", kDemoPassword);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], g(u"新主管"));
}

TEST_F(Accounts, ChangeOfAnotherUsersAccountIsRefused)
{
    auto c = loggedIn("unit01");
    // Naming another account gets the incomplete-information notice, and admin01 keeps its
    // password.
    c->send(u"改密", g(u"admin01\r\nkorvane1\r\nhijacked1\r\n黑客"));
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"修改信息不完整,未修改"));
    EXPECT_EQ(client()->login("admin01", kDemoPassword).size(), 3);
}

TEST_F(Accounts, LevelSetByTheAdminCommandIsPushedAndEnforced)
{
    auto c = loggedIn("unit01");
    c->send(u"设名", "20001");
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"浏览权限等级不够,请联系管理员"));

    // Run while the session is open: the server pushes the new level in a 权限 message without a new
    // login.
    const auto result = server.admin(
        {QStringLiteral("user"), QStringLiteral("set-level"), QStringLiteral("unit01"), QStringLiteral("20001")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(c->payloadOf(u"权限"), QByteArray("20001"));

    c->send(u"设名", "20001");
    EXPECT_FALSE(c->payloadOf(u"设名").isEmpty());
    // Level 20001 still does not reach node 10001, so access follows the level's own node, not a
    // larger number.
    c->send(u"设名", "10001");
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"浏览权限等级不够,请联系管理员"));
}

} // namespace
