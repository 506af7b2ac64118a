// Malformed, oversized, split, joined and unknown input, and dropped connections: none of them
// crashes the server or touches other sessions.
#include "E2eSupport.h"
#include "text/DigestText.h"
#include "wire/PackedBlock.h"

#include <QRandomGenerator>
#include <QtEndian>

using namespace korvane::e2e;
using korvane::DigestText;
using korvane::Pack;

namespace {

class Robustness : public DemoServerTest
{};

QByteArray packed(QStringView code, const QByteArray& payload = {})
{
    return Pack(g(code) + payload);
}

TEST_F(Robustness, SplitAndJoinedBlocksLoseNoMessage)
{
    auto c = client();
    // Two logins' worth of messages written as one stream, then sent one byte at a time.
    const QByteArray stream = packed(u"版本") + packed(u"登录", "unit01\r\nkorvane1") + packed(u"树名")
                              + packed(u"设名", "10001") + packed(u"版本");
    for (qsizetype i = 0; i < stream.size(); ++i)
        c->sendRaw(stream.sliced(i, 1));
    EXPECT_EQ(c->payloadOf(u"版本"), QByteArray("v1.2"));
    EXPECT_FALSE(c->payloadOf(u"登录").isEmpty());
    EXPECT_FALSE(c->payloadOf(u"树名").isEmpty());
    EXPECT_FALSE(c->payloadOf(u"设名").isEmpty());
    EXPECT_TRUE(c->waitFor(u"版本").has_value());

    // Joined: several blocks in one write.
    c->sendRaw(packed(u"版本") + packed(u"版本") + packed(u"版本"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(c->waitFor(u"版本").has_value());
}

TEST_F(Robustness, GarbageAndUnknownCodesAreIgnored)
{
    auto c = loggedIn("unit01");
    QRandomGenerator rng(20116);
    QByteArray garbage(5000, '\0');
    for (char& byte : garbage)
        byte = char(rng.bounded(256));
    c->sendRaw(garbage);
    c->sendRaw(QByteArray("\x0D\x0F\x3E\x03\x10\x00\x00\x00not-zlib-data", 21)); // the magic, then a broken stream
    c->send(u"无效");                                                            // an unknown code
    c->sendRaw(Pack("ab"));                                                      // shorter than a code
    ASSERT_TRUE(c->sync());
    c->send(u"设名", "10001");
    EXPECT_FALSE(c->payloadOf(u"设名").isEmpty());
}

TEST_F(Robustness, EveryCodeSurvivesHostilePayloads)
{
    const char16_t* codes[] = {u"版本", u"更新", u"传送", u"登录", u"注册", u"改密", u"树名", u"设名",
                               u"读取", u"文取", u"文传", u"上备", u"上传", u"上完", u"一备", u"一传",
                               u"一完", u"企用", u"企消", u"用一", u"计取", u"计添"};
    const QByteArray payloads[] = {
        {},
        QByteArray(1, '\0'),
        "[&0&][&0&][&0&][&0&][&0&]",
        "\r\n\r\n\r\n",
        "99999999999999999999[&0&]-1[&0&]\xff\xfe[&0&]x",
        "[&1&][&1&][&1&][&1&][&1&][&1&]" + g(u"待删除"),
        "admin01[&0&]1[&1&]2[&1&]3[&1&]4[&1&]5[&1&]6[&1&]7",
        QByteArray(100000, '\xA1'),
    };
    for (const char16_t* code : codes) {
        auto c = loggedIn("admin01");
        for (const QByteArray& payload : payloads)
            c->send(code, payload);
        if (QStringView(code) == u"登录") {
            // Eight failed logins: the connection is closed after the fifth.
            EXPECT_TRUE(c->waitForDisconnected());
            continue;
        }
        ASSERT_TRUE(c->sync()) << QString::fromUtf16(code).toStdString();
    }
    // Another session was never affected.
    auto other = loggedIn("unit01");
    other->send(u"设名", "10001");
    EXPECT_FALSE(other->payloadOf(u"设名").isEmpty());
}

TEST_F(Robustness, OversizedBlockClosesOnlyThatConnection)
{
    auto bystander = loggedIn("dept01");
    auto c = client();
    QByteArray header("\x0D\x0F\x3E\x03", 4);
    const quint32 stated = qToLittleEndian<quint32>(100u * 1024 * 1024);
    header.append(reinterpret_cast<const char*>(&stated), 4);
    c->sendRaw(header + Pack(QByteArray(1000, 'a')).sliced(8));
    EXPECT_TRUE(c->waitForDisconnected());

    // A block that never ends: a header and endless stored deflate data.
    auto endless = client();
    QByteArray never("\x0D\x0F\x3E\x03\x00\x00\x10\x00\x78\x01", 10); // states 1 MiB
    for (int i = 0; i < 40; ++i) {
        QByteArray stored("\x00\xff\xff\x00\x00", 5); // a stored block of 65535 bytes, not final
        stored.append(QByteArray(65535, 'z'));
        never.append(stored);
    }
    endless->sendRaw(never);
    EXPECT_TRUE(endless->waitForDisconnected());

    bystander->send(u"设名", "10000");
    EXPECT_FALSE(bystander->payloadOf(u"设名").isEmpty());
}

TEST_F(Robustness, DroppedConnectionsInTheMiddleOfTransfersLeaveNoTrace)
{
    {
        auto c = loggedIn("unit01");
        c->send(u"读取", "1[&0&]SB10001-01[&0&]unit01");
        ASSERT_TRUE(c->waitFor(u"读取").has_value());
        c->send(u"文取");
        ASSERT_TRUE(c->waitFor(u"文备").has_value());
        c->send(u"文传");
    } // dropped while a piece is on its way
    QByteArray digestBefore;
    {
        auto c = loggedIn("unit01");
        c->send(u"读取", "1[&0&]SB10001-01[&0&]unit01");
        digestBefore = c->payloadOf(u"读取");
        c->send(u"上备", "10001[&0&]1[&0&]SB10001-01[&0&]unit01");
        ASSERT_TRUE(c->waitFor(u"上传").has_value());
        c->send(u"上传", QByteArray(1000, 'p'));
        ASSERT_TRUE(c->waitFor(u"上传").has_value());
    } // dropped in the middle of an upload
    auto c = loggedIn("unit01");
    const Download d = DownloadArchive(*c, 1, "SB10001-01", "unit01");
    ASSERT_TRUE(d.complete);
    EXPECT_EQ(d.announcedDigest, digestBefore);
    EXPECT_EQ(DigestText(d.content), digestBefore);
}

TEST_F(Robustness, StopsCleanlyOnTerminate)
{
    auto c = loggedIn("unit01");
    EXPECT_EQ(server.stop(), 0);
    EXPECT_TRUE(c->waitForDisconnected());
}

} // namespace
