// Device archives: the digest, the pulled download, and the pulled upload of a saved archive
// with its three index columns taken out.
#include "E2eSupport.h"
#include "text/DigestText.h"
#include "text/SplitText.h"

using namespace korvane::e2e;
using korvane::DigestText;
using korvane::SplitText;

namespace {

class Archive : public DemoServerTest
{};

TEST_F(Archive, FullDownloadMatchesItsDigest)
{
    auto c = loggedIn("unit01");
    const Download d = DownloadArchive(*c, 1, "SB10001-01", "unit01");
    ASSERT_TRUE(d.complete);
    EXPECT_EQ(d.announcedDigest, DigestText(d.content));
    EXPECT_EQ(d.finalDigest, d.announcedDigest);
    EXPECT_EQ(d.announcedSize, QByteArray::number(d.content.size()));
    EXPECT_EQ(d.pieces, (d.content.size() + 65535) / 65536); // the default piece is 64 KiB

    // The archive is the demo's: at least 14 record fields, name first, number second.
    const QList<QByteArrayView> sections = SplitText(d.content, "[&0&]");
    ASSERT_EQ(sections.size(), 3);
    const QList<QByteArrayView> record = SplitText(sections[0], "\r\n");
    ASSERT_EQ(record.size(), 2);
    const QList<QByteArrayView> names = SplitText(record[0], "\t");
    const QList<QByteArrayView> values = SplitText(record[1], "\t");
    ASSERT_GE(names.size(), 14);
    ASSERT_EQ(values.size(), names.size());
    EXPECT_EQ(names[7], QByteArrayView(g(u"投用日期")));
    EXPECT_EQ(names[13], QByteArrayView(g(u"责任人")));
    EXPECT_EQ(values[0], QByteArrayView(g(u"桥式起重机1号")));
    EXPECT_EQ(values[1], "SB10001-01");
    EXPECT_GE(SplitText(sections[1], "\r\n").size(), 4); // titles and components
    EXPECT_GE(SplitText(sections[2], "\r\n").size(), 3); // titles and change records
}

TEST_F(Archive, UploadChangesTheNextDigestAndTheIndexFields)
{
    auto c = loggedIn("unit01");
    const Download before = DownloadArchive(*c, 2, "SB10001-02", "unit01");
    ASSERT_TRUE(before.complete);
    // Asked before the upload, so that the server has this index at hand.
    const QList<QByteArray> listed = IndexEntry(*c, "10001", "2");
    ASSERT_EQ(listed.size(), 7);
    ASSERT_NE(listed.mid(3, 3), (QList<QByteArray>{"5", "4", "pw99"}));
    QByteArray edited = before.content;
    edited.replace(g(u"[&0&]序号"), g(u"[&0&]序号")); // keeps the layout
    edited.insert(edited.lastIndexOf("[&0&]"), g(u"\r\n9\t2026-3-5\t更换电机\t电机烧毁\t王五\t"));

    ASSERT_TRUE(UploadArchive(*c, "10001", 2, "SB10001-02", "unit01", WithShownColumns(edited, "5", "4", "pw99")));
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("64") + g(u"档案保存成功"));
    EXPECT_TRUE(c->waitFor(u"设取").has_value());

    const Download after = DownloadArchive(*c, 2, "SB10001-02", "unit01");
    ASSERT_TRUE(after.complete);
    EXPECT_NE(after.announcedDigest, before.announcedDigest);
    EXPECT_EQ(after.content, edited); // stored without the three columns, otherwise as uploaded
    EXPECT_EQ(after.announcedDigest, DigestText(edited));

    const QList<QByteArray> entry = IndexEntry(*c, "10001", "2");
    ASSERT_EQ(entry.size(), 7);
    EXPECT_EQ(entry[3], QByteArray("5"));
    EXPECT_EQ(entry[4], QByteArray("4"));
    EXPECT_EQ(entry[5], QByteArray("pw99"));
}

TEST_F(Archive, SavingUnchangedKeepsTheDigestSoTheArchiveDoesNotGrow)
{
    auto c = loggedIn("dept01");
    const Download before = DownloadArchive(*c, 30, "SB10002-06", "dept01");
    ASSERT_TRUE(before.complete);
    for (int save = 0; save < 2; ++save) {
        // An empty view password: the values line then ends with a tab.
        ASSERT_TRUE(
            UploadArchive(*c, "10000", 30, "SB10002-06", "dept01", WithShownColumns(before.content, "3", "2", "")));
        ASSERT_TRUE(c->waitFor(u"设取").has_value());
    }
    const Download after = DownloadArchive(*c, 30, "SB10002-06", "dept01");
    EXPECT_EQ(after.announcedDigest, before.announcedDigest);
    EXPECT_EQ(after.content.size(), before.content.size());
    const QList<QByteArray> entry = IndexEntry(*c, "10002", "30");
    ASSERT_EQ(entry.size(), 7);
    EXPECT_EQ(entry[5], QByteArray());
}

TEST_F(Archive, UploadWhoseDigestFailsIsNotStored)
{
    auto c = loggedIn("admin01");
    const Download before = DownloadArchive(*c, 3, "SB10001-03", "admin01");
    ASSERT_TRUE(
        UploadArchive(*c, "999999", 3, "SB10001-03", "admin01", "damaged", 1000, "00000000000000000000000000000000"));
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"档案上传校验失败,未保存,请重新保存"));
    ASSERT_TRUE(c->sync());
    EXPECT_FALSE(c->has(u"设取"));
    EXPECT_EQ(DownloadArchive(*c, 3, "SB10001-03", "admin01").announcedDigest, before.announcedDigest);
}

TEST_F(Archive, AuditorsReadButDoNotSave)
{
    auto c = loggedIn("audit01");
    EXPECT_TRUE(DownloadArchive(*c, 100, "SB20002-04", "audit01").complete);
    c->send(u"上备", "999999[&0&]100[&0&]SB20002-04[&0&]audit01");
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"审计账号只能查看档案,不能保存"));
    ASSERT_TRUE(c->sync());
    EXPECT_FALSE(c->has(u"上传"));
}

TEST_F(Archive, ClaimedLevelIsIgnoredAndForeignDevicesAreRefused)
{
    auto c = loggedIn("unit01");
    // Device 73 belongs to unit 20001.
    c->send(u"上备", "999999[&0&]73[&0&]SB20001-01[&0&]unit01");
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"浏览权限等级不够,请联系管理员"));
    c->send(u"读取", "73[&0&]SB20001-01[&0&]unit01");
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"浏览权限等级不够,请联系管理员"));
    c->send(u"文取");
    EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"请先选择设备"));
    ASSERT_TRUE(c->sync());
    EXPECT_FALSE(c->has(u"上传"));
    EXPECT_FALSE(c->has(u"读取"));
    EXPECT_FALSE(c->has(u"文备"));
}

TEST_F(Archive, OversizedUploadIsRefused)
{
    auto c = loggedIn("admin01");
    c->send(u"上备", "999999[&0&]4[&0&]SB10001-04[&0&]admin01");
    const QByteArray chunk(1000 * 1000, 'x');
    bool refused = false;
    for (int i = 0; i < 20 && !refused; ++i) {
        const auto answer = c->waitForAny({u"上传", u"提示"});
        ASSERT_TRUE(answer.has_value());
        if (answer->code == g(u"提示")) {
            EXPECT_EQ(answer->payload, QByteArray("16") + g(u"档案文件超过16MB,未保存"));
            refused = true;
        } else {
            c->send(u"上传", chunk);
        }
    }
    EXPECT_TRUE(refused);
    // The end message of a refused upload stores nothing.
    c->send(u"上完", DigestText(QByteArray(17 * 1000 * 1000, 'x')) + "[&0&]SB10001-04");
    ASSERT_TRUE(c->sync());
    EXPECT_FALSE(c->has(u"设取"));
}


// With small pieces the server packs the next ones ahead while the client takes each; a
// download begun again, or one of another device, must get only its own pieces, in order.
class SmallPieces : public Archive
{
protected:
    QStringList extraArguments() const override { return {QStringLiteral("--piece-size"), QStringLiteral("100")}; }
};

TEST_F(SmallPieces, ADownloadBegunAgainOrOfAnotherDeviceGetsOnlyItsOwnPieces)
{
    auto c = loggedIn("unit01");
    const auto takePieces = [&](int count) {
        for (int i = 0; i < count; ++i) {
            c->send(u"文传");
            ASSERT_TRUE(c->waitFor(u"文传"));
        }
    };
    c->send(u"读取", "1[&0&]SB10001-01[&0&]unit01");
    ASSERT_TRUE(c->waitFor(u"读取"));
    c->send(u"文取");
    ASSERT_TRUE(c->waitFor(u"文备"));
    takePieces(3);

    // Another device, named by a new "读取".
    const Download other = DownloadArchive(*c, 2, "SB10001-02", "unit01");
    ASSERT_TRUE(other.complete);
    EXPECT_EQ(other.finalDigest, DigestText(other.content));
    EXPECT_EQ(other.pieces, (other.content.size() + 99) / 100);

    // The same device, its download begun again by "文取" after five pieces.
    c->send(u"读取", "1[&0&]SB10001-01[&0&]unit01");
    ASSERT_TRUE(c->waitFor(u"读取"));
    c->send(u"文取");
    ASSERT_TRUE(c->waitFor(u"文备"));
    takePieces(5);
    c->send(u"文取");
    ASSERT_TRUE(c->waitFor(u"文备"));
    QByteArray content;
    for (;;) {
        c->send(u"文传");
        const auto answer = c->waitForAny({u"文传", u"文完"});
        ASSERT_TRUE(answer);
        if (answer->code == g(u"文完")) {
            EXPECT_EQ(answer->payload, DigestText(content));
            break;
        }
        content.append(answer->payload);
    }
    EXPECT_GT(content.size(), 500); // several pieces, so some were packed ahead
}

} // namespace
