// The share window's send checks, in their order, and the recipients text.
#include "sharing/ShareSend.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace {

// The three recipient names; each case's ticked list lines up with them by index.
const QList<QByteArray> kNames{"admin01", "dept01", "unit01"};

TEST(ShareSend, ChecksRunInOrder)
{
    // Each case gives the refusal CheckShareSend must return, where an empty one means the send
    // passes. The cases fix the order of the checks. Empty content is refused even with a good id
    // and every name ticked. The id is then judged by its encoded byte count: two or three bytes
    // are refused and four pass. Only after that is an empty tick list refused.
    const struct
    {
        QByteArray content;
        QByteArray fileId;
        QList<bool> ticked;
        const char16_t* refusal;
    } cases[] = {
        {"", "", {false, false, false}, u"发送消息内容不能为空"},
        {"", "SF000001", {true, true, true}, u"发送消息内容不能为空"},
        {"hi", "", {false, false, false}, u"文件ID格式错误,检查文件上传是否成功"},
        {"hi", "123", {true, false, false}, u"文件ID格式错误,检查文件上传是否成功"},
        {"hi", g(u"一"), {true, false, false}, u"文件ID格式错误,检查文件上传是否成功"}, // 2 bytes
        {"hi", "1234", {false, false, false}, u"未选择接收消息的人员"},
        {"hi", g(u"一二"), {true, false, false}, u""}, // 4 bytes
        {"hi", "1234", {false, true, false}, u""},
    };
    for (const auto& c : cases) {
        const korvane::ShareSendCheck check = korvane::CheckShareSend(c.content, c.fileId, kNames, c.ticked);
        EXPECT_EQ(check.refusal, QString::fromUtf16(c.refusal)) << c.content.toStdString() << c.fileId.toStdString();
    }
}

// Every name ticked gives "@all". Otherwise the ticked names are joined with "|" in list order,
// and count is the number ticked.
TEST(ShareSend, RecipientsAndCount)
{
    const struct
    {
        QList<bool> ticked;
        QByteArray recipients;
        int count;
    } cases[] = {
        {{true, true, true}, "@all", 3},
        {{true, false, true}, "admin01|unit01", 2},
        {{false, true, false}, "dept01", 1},
    };
    for (const auto& c : cases) {
        const korvane::ShareSendCheck check = korvane::CheckShareSend("hi", "SF000001", kNames, c.ticked);
        EXPECT_TRUE(check.refusal.isEmpty());
        EXPECT_EQ(check.recipients, c.recipients);
        EXPECT_EQ(check.count, c.count);
    }
    const QList<QByteArray> five{"a", "b", "c", "d", "e"};
    const korvane::ShareSendCheck all = korvane::CheckShareSend("hi", "SF000001", five, QList<bool>(5, true));
    EXPECT_EQ(all.recipients, "@all");
    EXPECT_EQ(all.question(), QStringLiteral(u"请确认是否对 5 个用户，分享文件消息"));
}

} // namespace
