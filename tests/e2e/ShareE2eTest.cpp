// Shared files pulled from the client, the user lists, and messages delivered to online users.
#include "E2eSupport.h"
#include "text/SplitText.h"

using namespace korvane::e2e;
using korvane::SplitText;

namespace {

class Share : public DemoServerTest
{};

// Each field is copied from a QByteArrayView into an owned QByteArray, so the list stays valid
// after the temporary payload is gone.
QList<QByteArray> fields(const QByteArray& payload)
{
    QList<QByteArray> out;
    for (const QByteArrayView field : SplitText(payload, "[&0&]"))
        out.append(field.toByteArray());
    return out;
}

TEST_F(Share, UploadedFileGetsAnIdentifier)
{
    auto c = loggedIn("unit01");
    QByteArray content;
    // The values char(i * 7) wrap past 255 and include a zero byte at i = 0, so the content is
    // binary rather than text.
    for (int i = 0; i < 2500; ++i)
        content.append(char(i * 7));
    ASSERT_TRUE(UploadShare(*c, "unit01", g(u"巡检报告.xlsx"), content));
    const QList<QByteArray> reply = fields(c->payloadOf(u"一完"));
    ASSERT_EQ(reply.size(), 2);
    EXPECT_EQ(reply[0], g(u"成功"));
    // Only the identifier's length is checked here: it must be more than three bytes.
    EXPECT_GT(reply[1].size(), 3);

    // A second file gets another identifier.
    ASSERT_TRUE(UploadShare(*c, "unit01", "empty.txt", {}));
    const QList<QByteArray> second = fields(c->payloadOf(u"一完"));
    ASSERT_EQ(second.size(), 2);
    EXPECT_NE(second[1], reply[1]);
}

TEST_F(Share, UploadWhoseDigestFailsGetsNoIdentifier)
{
    auto c = loggedIn("unit01");
    c->send(u"一备", "unit01[&0&]a.txt");
    ASSERT_TRUE(c->waitFor(u"一传").has_value());
    c->send(u"一传", "hello");
    ASSERT_TRUE(c->waitFor(u"一传").has_value());
    // The digest sent is not the digest of the bytes uploaded, so the server must refuse the file.
    c->send(u"一完", "unit01[&0&]0123456789abcdef0123456789abcdef[&0&]C:\\a.txt");
    // value(0) gives an empty array instead of going out of range when the reply has no fields.
    EXPECT_EQ(fields(c->payloadOf(u"一完")).value(0), g(u"失败"));
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"文件上传校验失败,请重新分享"));
}

TEST_F(Share, UserListsStartWithAll)
{
    auto c = loggedIn("unit01");
    for (const char16_t* code : {u"企用", u"用一"}) {
        c->send(code);
        // Both codes answer "@all" first, then the accounts in alphabetical order.
        EXPECT_EQ(fields(c->payloadOf(code)), (QList<QByteArray>{"@all", "admin01", "audit01", "dept01", "unit01"}));
    }
}

TEST_F(Share, MessageReachesOnlineRecipientsAndSaysHowMany)
{
    auto sender = loggedIn("unit01");
    auto dept = loggedIn("dept01");
    auto admin = loggedIn("admin01");
    ASSERT_TRUE(UploadShare(*sender, "unit01", "plan.doc", "some bytes"));
    // The second field of a successful reply is the file identifier that the message refers to.
    const QByteArray reference = fields(sender->payloadOf(u"一完")).value(1);

    // audit01 is offline; nobody99 does not exist.
    sender->send(u"企消", QByteArray("unit01[&0&]dept01|audit01|nobody99[&0&]") + g(u"请查收检修计划") + "[&0&]"
                              + reference + "[&0&]" + g(u"锅炉车间设备员"));
    // dept01 is online and counts as 1 recipient; audit01 is offline and counts in neither number;
    // nobody99 is the 1 unknown user.
    EXPECT_EQ(sender->payloadOf(u"企消"), g(u"消息已发送,在线接收用户 1 个,未知用户 1 个"));
    const QByteArray notice = dept->payloadOf(u"提示");
    EXPECT_TRUE(notice.startsWith("64"));
    EXPECT_TRUE(notice.contains(g(u"请查收检修计划")));
    EXPECT_TRUE(notice.contains(reference));
    EXPECT_TRUE(notice.contains(g(u"锅炉车间设备员(unit01)")));
    // sync puts any notice already sent to admin01 in its inbox, so has() can show that admin01,
    // who was not addressed, got none.
    ASSERT_TRUE(admin->sync());
    EXPECT_FALSE(admin->has(u"提示"));

    sender->send(u"企消", QByteArray("unit01[&0&]@all[&0&]") + g(u"全体注意") + "[&0&]" + reference + "[&0&]x");
    // "@all" is counted as 2 recipients here, and both dept01 and admin01 receive the notice.
    EXPECT_EQ(sender->payloadOf(u"企消"), g(u"消息已发送,在线接收用户 2 个"));
    EXPECT_TRUE(admin->payloadOf(u"提示").contains(g(u"全体注意")));
    EXPECT_TRUE(dept->payloadOf(u"提示").contains(g(u"全体注意")));
}

TEST_F(Share, MessageWithAnUnknownFileIsRefused)
{
    auto c = loggedIn("unit01");
    // SF999999 has the form of a reference but names no stored file.
    c->send(u"企消", QByteArray("unit01[&0&]@all[&0&]hello[&0&]SF999999[&0&]nick"));
    EXPECT_EQ(c->payloadOf(u"企消"), g(u"发送失败:文件ID不存在"));
}

} // namespace
