// The permission table: every code a logged-in session may send, sent by a session that must
// see and change nothing of its target (not logged in, a self-registered level-0 account, a
// unit account aimed at another unit's device). Each gets no data reply, and afterwards the
// target's archive and plan, and an online user's inbox, are as they were.
//
// The codes routed for anyone ("版本", "登录", "注册", "更新", "传送") carry no organization
// data and are not in the table.
#include "E2eSupport.h"
#include "text/DigestText.h"
#include "text/SplitText.h"

using namespace korvane::e2e;
using korvane::DigestText;
using korvane::SplitText;

namespace {

enum Who : unsigned {
    NotLoggedIn = 1,
    LevelZero = 2,
    OtherUnit = 4,
    Everyone = NotLoggedIn | LevelZero | OtherUnit
};

// What a refused session sends its requests about: a device of unit 10002, and a plan item
// and a shared file that the administrator made.
struct Target
{
    QByteArray user; // the name the session puts in its payloads
    QByteArray deviceId;
    QByteArray number;
    QByteArray planItemId;
    QByteArray fileReference;
};

struct Row
{
    const char16_t* code;
    QByteArray payload;
    unsigned who;              // the sessions this request is refused to
    const char16_t* dataReply; // the reply that would carry data or confirm a change
    const char16_t* refusal;   // when set, a dataReply starting with this text is a refusal
};

QByteArray planItem(const Target& t, const QByteArray& id, const char16_t* content, bool deleted = false)
{
    QByteArray out = id + "[&1&]" + t.number + "[&1&]unit01[&1&]" + g(u"时") + "[&1&]8/30[&1&]" + g(content);
    if (deleted)
        out += "[&1&]" + g(u"待删除");
    return out;
}

QList<Row> table(const Target& t)
{
    const QByteArray archive = "[Report]\r\nhijacked\r\n";
    const QByteArray f = "[&0&]";
    return {
        {u"树名", {}, NotLoggedIn, u"树名", nullptr},
        {u"设名", "10002", Everyone, u"设名", nullptr},
        {u"读取", t.deviceId + f + t.number + f + t.user, Everyone, u"读取", nullptr},
        {u"文取", {}, Everyone, u"文备", nullptr},
        {u"文传", {}, Everyone, u"文传", nullptr},
        {u"上备", "999999" + f + t.deviceId + f + t.number + f + t.user, Everyone, u"上传", nullptr},
        {u"上传", archive, Everyone, u"上传", nullptr},
        {u"上完", DigestText(archive) + f + t.number, Everyone, u"设取", nullptr},
        {u"计取", t.user + f + t.number, Everyone, u"计取", nullptr},
        {u"计添", t.user + f + planItem(t, {}, u"新加的"), Everyone, u"计添", u"计划未保存"},
        {u"计添", t.user + f + planItem(t, t.planItemId, u"改过的"), Everyone, u"计添", u"计划未保存"},
        {u"计添", t.user + f + planItem(t, t.planItemId, u"每日点检", true), Everyone, u"计添", u"计划未保存"},
        {u"企用", {}, NotLoggedIn | LevelZero, u"企用", nullptr},
        {u"用一", {}, NotLoggedIn | LevelZero, u"用一", nullptr},
        {u"一备", t.user + f + "a.txt", NotLoggedIn | LevelZero, u"一传", nullptr},
        {u"一传", "hello", NotLoggedIn | LevelZero, u"一传", nullptr},
        {u"一完", t.user + f + DigestText("hello") + f + "C:\\a.txt", NotLoggedIn | LevelZero, u"一完", u"失败"},
        {u"企消", t.user + f + "admin01" + f + g(u"看看") + f + t.fileReference + f + "x", NotLoggedIn | LevelZero,
         u"企消", u"发送失败"},
        {u"改密", "admin01\r\nkorvane1\r\nhijacked1\r\nx", Everyone, u"改密", nullptr},
    };
}

class PermissionTable : public DemoServerTest
{
protected:
    // What the administrator sees of the target: the archive's digest and the plan.
    QByteArray snapshot(TestClient& admin)
    {
        admin.send(u"读取", target.deviceId + "[&0&]" + target.number + "[&0&]admin01");
        QByteArray seen = admin.payloadOf(u"读取");
        admin.send(u"计取", "admin01[&0&]" + target.number);
        return seen + "|" + admin.payloadOf(u"计取");
    }

    Target target;
};

TEST_F(PermissionTable, RefusedSessionsGetNoDataAndChangeNothing)
{
    auto admin = loggedIn("admin01");
    // The first device of unit 10002.
    admin->send(u"设名", "10002");
    const QByteArray index = admin->payloadOf(u"设名"); // the views below point into it
    const QList<QByteArrayView> first = SplitText(SplitText(index, "\r\n").value(0), "\t");
    ASSERT_GE(first.size(), 3);
    target.deviceId = first[0].toByteArray();
    target.number = first[2].toByteArray();
    admin->send(u"计添", "admin01[&0&]" + planItem(target, {}, u"每日点检"));
    ASSERT_EQ(admin->payloadOf(u"计添"), g(u"计划已保存:新增1项,修改0项,删除0项"));
    admin->send(u"计取", "admin01[&0&]" + target.number);
    target.planItemId = SplitText(admin->payloadOf(u"计取"), "[&1&]").value(0).toByteArray();
    ASSERT_FALSE(target.planItemId.isEmpty());
    ASSERT_TRUE(UploadShare(*admin, "admin01", "plan.txt", "hello"));
    const QByteArray done = admin->payloadOf(u"一完");
    const QList<QByteArrayView> shared = SplitText(done, "[&0&]");
    ASSERT_EQ(shared.size(), 2);
    target.fileReference = shared[1].toByteArray();
    const QByteArray before = snapshot(*admin);

    auto registering = client();
    registering->send(u"注册", g(u"newuser1\r\nsecret12\r\n新同事\r\n"));
    ASSERT_EQ(registering->payloadOf(u"提示"), QByteArray("64") + g(u"注册成功,请等待管理员分配权限后登录使用"));

    const struct
    {
        Who who;
        const char* name;
        QByteArray password;
    } sessions[] = {
        {NotLoggedIn, "unit01", {}}, {LevelZero, "newuser1", "secret12"}, {OtherUnit, "unit01", kDemoPassword}};
    for (const auto& s : sessions) {
        auto c = client();
        if (!s.password.isEmpty()) {
            ASSERT_EQ(c->login(s.name, s.password).size(), 3) << s.name;
        }
        target.user = s.name;
        for (const Row& row : table(target)) {
            if (!(row.who & s.who))
                continue;
            const std::string where = std::to_string(s.who) + " " + QString::fromUtf16(row.code).toStdString();
            c->send(row.code, row.payload);
            ASSERT_TRUE(c->sync()) << where;
            const std::optional<korvane::Message> reply =
                c->has(row.dataReply) ? c->waitFor(row.dataReply) : std::nullopt;
            if (reply) {
                EXPECT_TRUE(row.refusal && reply->payload.startsWith(g(row.refusal))) << where << " got data";
            }
            c->clearInbox();
        }
        // Nothing reached the administrator (no shared message) and the target is unchanged.
        ASSERT_TRUE(admin->sync());
        EXPECT_FALSE(admin->has(u"提示")) << s.name;
        EXPECT_EQ(snapshot(*admin), before) << s.name;
        EXPECT_EQ(client()->login("admin01", kDemoPassword).size(), 3);
    }
}

} // namespace
