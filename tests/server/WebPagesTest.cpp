// The device pages of the web port: page names from request paths, the password gate, and what
// a page shows.
#include "TestText.h"
#include "web/DevicePage.h"
#include "web/PageName.h"
#include "web/PasswordGate.h"

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// page is the expected page name, or nullopt when the path names no page.
struct NameCase
{
    const char* name;
    const char* path;
    std::optional<QByteArray> page;
};

class PageNameTest : public testing::TestWithParam<NameCase>
{};

TEST_P(PageNameTest, onlyPlainNamesArePages)
{
    EXPECT_EQ(PageNameOfPath(QString::fromLatin1(GetParam().path)), GetParam().page);
}

// Accepted paths are /up/qr/ followed by a name and .html, with the name percent-decoded. Refused
// are empty names, other suffixes or prefixes, subfolders, an encoded slash or backslash, a name
// that is only a dot, control or zero bytes, invalid UTF-8 and a character the case calls not GBK.
INSTANTIATE_TEST_SUITE_P(Paths, PageNameTest,
                         testing::Values(NameCase{"plain", "/up/qr/sb10001-01.html", QByteArray("sb10001-01")},
                                         NameCase{"utf8", "/up/qr/%E6%B3%B51.html", g(u"泵1")},
                                         NameCase{"encodedDot", "/up/qr/a%2Eb.html", QByteArray("a.b")},
                                         NameCase{"empty", "/up/qr/.html", std::nullopt},
                                         NameCase{"noSuffix", "/up/qr/sb10001-01", std::nullopt},
                                         NameCase{"otherSuffix", "/up/qr/sb10001-01.htm", std::nullopt},
                                         NameCase{"subfolder", "/up/qr/a/b.html", std::nullopt},
                                         NameCase{"encodedSlash", "/up/qr/..%2F..%2Fserver.db.html", std::nullopt},
                                         NameCase{"backslash", "/up/qr/a%5Cb.html", std::nullopt},
                                         NameCase{"dotted", "/up/qr/..html", std::nullopt},
                                         NameCase{"control", "/up/qr/a%0Ab.html", std::nullopt},
                                         NameCase{"zeroByte", "/up/qr/a%00.html", std::nullopt},
                                         NameCase{"notUtf8", "/up/qr/%FF%FE.html", std::nullopt},
                                         NameCase{"notGbk", "/up/qr/%F0%9F%98%80.html", std::nullopt},
                                         NameCase{"otherPrefix", "/qr/a.html", std::nullopt}),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// The clock reads the variable now, so the window can be stepped exactly. check takes the address,
// the password given and the device's password.
TEST(PasswordGateTest, rightPasswordOpensAndWrongOnesAreLimitedPerAddress)
{
    constexpr int kTries = 5;
    qint64 now = 0;
    PasswordGate gate(kTries, [&now] { return now; });
    const QString guesser = QStringLiteral("10.0.0.9");
    const QString owner = QStringLiteral("10.0.0.5");
    // The right password opens at once.
    EXPECT_EQ(gate.check(guesser, "12345678", "12345678"), PasswordGate::Verdict::Open);
    // The wrong guesses alternate between two device passwords, so the tries are counted per
    // address, not per page.
    for (int i = 0; i < kTries; ++i)
        EXPECT_EQ(gate.check(guesser, "00000000", i % 2 ? "12345678" : "87654321"), PasswordGate::Verdict::Wrong) << i;
    // Limited: even the right password is not checked now, for any page, from that address;
    // from another address the right password opens.
    EXPECT_EQ(gate.check(guesser, "12345678", "12345678"), PasswordGate::Verdict::Limited);
    EXPECT_EQ(gate.check(guesser, "87654321", "87654321"), PasswordGate::Verdict::Limited);
    EXPECT_EQ(gate.check(owner, "12345678", "12345678"), PasswordGate::Verdict::Open);
    // One millisecond short of the window the address is still limited; at exactly kWindowMs it
    // opens again.
    now += PasswordGate::kWindowMs - 1;
    EXPECT_EQ(gate.check(guesser, "12345678", "12345678"), PasswordGate::Verdict::Limited);
    now += 1;
    EXPECT_EQ(gate.check(guesser, "12345678", "12345678"), PasswordGate::Verdict::Open);
}

// A device with an empty password never opens, whether the entry is empty or not.
TEST(PasswordGateTest, noViewPasswordMeansNoFullView)
{
    PasswordGate gate(5, [] { return qint64(0); });
    EXPECT_EQ(gate.check(QStringLiteral("10.0.0.1"), "", ""), PasswordGate::Verdict::Wrong);
    EXPECT_EQ(gate.check(QStringLiteral("10.0.0.1"), "x", ""), PasswordGate::Verdict::Wrong);
}

// Both equal bytes and equal length are needed, so a prefix or an empty entry does not match.
TEST(PasswordGateTest, comparisonIsExact)
{
    EXPECT_TRUE(SamePassword("1234", "1234"));
    EXPECT_FALSE(SamePassword("1234", "12345"));
    EXPECT_FALSE(SamePassword("1234", "1235"));
    EXPECT_FALSE(SamePassword("", "1"));
}

// A device whose name and number hold characters that HTML must escape, set to show two components
// and one change record. The password defaults to 1234, and an empty one means the device has
// none.
DeviceRecord pump(QByteArray password = "1234")
{
    DeviceRecord d;
    d.id = 7;
    d.name = g(u"离心泵<1>");
    d.number = "LXB&17";
    d.componentsShown = "2";
    d.changesShown = g(u"１"); // full-width digits read as numbers too
    d.viewPassword = password;
    d.qrPage = "lxb17";
    return d;
}

// A record with the three scan fields still in it, four components and three change records.
const QByteArray kArchive = g(u"设备名称\t设备编号\t负责人\t查看密码\r\n离心泵\tLXB&17\t<b>王</b>\t1234\t[&0&]"
                              u"序号\t部件名称\r\n1\t电机\t\r\n2\t叶轮\t\r\n3\t轴承\t\r\n4\t密封\t[&0&]"
                              u"序号\t内容\r\n1\t安装\t\r\n2\t检修\t\r\n3\t更换\t[&0&]");

// Counts how often text occurs in page, used to count table rows by their class.
int count(const QByteArray& page, const char* text)
{
    return int(page.count(text));
}

TEST(DevicePageTest, showsTheCountsAskedForAndHidesThePassword)
{
    // Not the full view: two of the four components and one of the three change records. The
    // archive's password column and its value are left out, and a password form appears because
    // the device has a password.
    const QByteArray page = DevicePageHtml(pump(), kArchive, false);
    EXPECT_TRUE(page.contains("<meta name=\"viewport\""));
    EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
    EXPECT_FALSE(page.contains("<script"));
    EXPECT_EQ(count(page, "class=\"component\""), 2);
    EXPECT_EQ(count(page, "class=\"change\""), 1);
    EXPECT_TRUE(page.contains(QStringLiteral(u"电机").toUtf8()));
    EXPECT_FALSE(page.contains(QStringLiteral(u"轴承").toUtf8()));
    EXPECT_FALSE(page.contains(QStringLiteral(u"查看密码</th>").toUtf8()));
    EXPECT_FALSE(page.contains("1234"));
    EXPECT_TRUE(page.contains("<form method=\"post\">"));
    // Texts are escaped.
    EXPECT_TRUE(page.contains("LXB&amp;17"));
    // The archive's markup arrives as text.
    EXPECT_TRUE(page.contains("&lt;b&gt;"));
    EXPECT_FALSE(page.contains("<b>"));
}

TEST(DevicePageTest, fullViewShowsEveryRowWithoutTheForm)
{
    // The full view shows all rows whatever the counts say, has no form, and still shows no
    // password.
    const QByteArray page = DevicePageHtml(pump(), kArchive, true);
    EXPECT_EQ(count(page, "class=\"component\""), 4);
    EXPECT_EQ(count(page, "class=\"change\""), 3);
    EXPECT_FALSE(page.contains("<form"));
    EXPECT_FALSE(page.contains("1234"));
}

TEST(DevicePageTest, onlyTheFullViewTellsTheLastSave)
{
    // The time is given in UTC and the page shows it in local time, so the expected text is
    // formatted the same way.
    const korvane::server::LastSave save{g(u"王工"), QDateTime(QDate(2026, 3, 5), QTime(8, 30), Qt::UTC)};
    const QString when = save.savedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString full = QString::fromUtf8(DevicePageHtml(pump(), kArchive, true, PageNotice::None, save));
    EXPECT_TRUE(full.contains(QStringLiteral(u"最后保存：") + when)) << full.toStdString();
    EXPECT_TRUE(full.contains(QStringLiteral(u"保存人：王工")));
    // The summary view, and a full view given no save, both leave the last save out.
    EXPECT_FALSE(QString::fromUtf8(DevicePageHtml(pump(), kArchive, false, PageNotice::None, save))
                     .contains(QStringLiteral(u"最后保存")));
    EXPECT_FALSE(QString::fromUtf8(DevicePageHtml(pump(), kArchive, true)).contains(QStringLiteral(u"最后保存")));
}

TEST(DevicePageTest, deviceWithoutPasswordHasNoForm)
{
    // With no password there is nothing to enter, so there is no form.
    EXPECT_FALSE(DevicePageHtml(pump({}), kArchive, false).contains("<form"));
}

TEST(DevicePageTest, oddCountsAndArchives)
{
    DeviceRecord d = pump();
    // A negative count and a word both show no rows.
    d.componentsShown = "-3";
    d.changesShown = "many";
    const QByteArray page = DevicePageHtml(d, kArchive, false);
    EXPECT_EQ(count(page, "class=\"component\""), 0);
    EXPECT_EQ(count(page, "class=\"change\""), 0);
    // No archive at all, or a broken one: the page still comes, with empty tables.
    for (const QByteArray& archive : {QByteArray(), QByteArray("[&0&][&0&]"), QByteArray("\0\xff\xfe", 3)})
        EXPECT_TRUE(DevicePageHtml(d, archive, true).contains("</html>"));
}

} // namespace
