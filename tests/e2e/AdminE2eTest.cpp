// The admin commands on the server's database, also while the server runs.
#include "E2eSupport.h"
#include "text/SplitText.h"

#include <QFile>

using namespace korvane::e2e;
using korvane::SplitText;

namespace {

// Splits on single spaces, so arguments that hold spaces or separators are built as lists instead.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(u' ');
}

// True only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(Admin, OrganizationSetsItselfUpWithoutSql)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({}, false)) << server.error().toStdString();
    auto run = [&](const QStringList& w, const QByteArray& input = {}) {
        const auto result = server.admin(w, input);
        EXPECT_EQ(result.exitCode, 0) << w.join(u' ').toStdString() << ": " << result.err.toStdString();
        return result;
    };
    // The organization, account and devices the client sees below all come from these admin
    // commands.
    run(words("org add-department 60000 设备科"));
    run(words("org add-unit 60000 60001 机修班"));
    // The password is given as "-", and the login below succeeds with secret-pass, the text fed on
    // standard input.
    run({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("boss0001"), QStringLiteral("-"),
         QStringLiteral("科长"), QStringLiteral("60000")},
        "secret-pass\n");

    // UTF-8 CSV with a quoted name holding a comma, and an archive file beside it.
    ASSERT_TRUE(writeFile(server.folder() + QStringLiteral("/pump.h"),
                          g(u"设备名称\t设备编号\r\n水泵\tP-1\t[&0&]序号[&0&]序号[&0&]")));
    // The quoted name keeps its comma; the empty cells of 风机 leave its shown components, view
    // password and archive unset.
    ASSERT_TRUE(writeFile(server.folder() + QStringLiteral("/devices.csv"),
                          QStringLiteral("node,name,number,components_shown,view_password,archive\n"
                                         "60001,\"水泵,一号\",P-1,4,8888,pump.h\n"
                                         "60001,风机,F-1,,,\n")
                              .toUtf8()));
    run({QStringLiteral("device"), QStringLiteral("import"), server.folder() + QStringLiteral("/devices.csv")});

    // A GBK TSV updates one device and adds another.
    ASSERT_TRUE(writeFile(server.folder() + QStringLiteral("/more.tsv"),
                          g(u"number\tname\tnode\nF-1\t引风机\t60001\nC-1\t空压机\t60000\n")));
    run({QStringLiteral("device"), QStringLiteral("import"), server.folder() + QStringLiteral("/more.tsv")});

    TestClient c(server.port());
    ASSERT_EQ(c.login("boss0001", "secret-pass").size(), 3);
    c.send(u"树名");
    EXPECT_EQ(c.payloadOf(u"树名"), g(u"设备科[#0#]60000[#1#]机修班[#0#]60001"));
    c.send(u"设名", "60000");
    const QByteArray index = c.payloadOf(u"设名");
    // Asking for department 60000 also lists the devices of its unit 60001; C-1, added last, has
    // id 3.
    EXPECT_EQ(index, g(u"3\t空压机\tC-1\t\t\t\tC-1\r\n1\t水泵,一号\tP-1\t4\t\t8888\tP-1\r\n2\t引风机\tF-1\t\t\t\tF-1"));
    // The CSV's archive column loaded pump.h as device 1's stored archive.
    const Download pump = DownloadArchive(c, 1, "P-1", "boss0001");
    EXPECT_EQ(pump.content, g(u"设备名称\t设备编号\r\n水泵\tP-1\t[&0&]序号[&0&]序号[&0&]"));
    const Download fan = DownloadArchive(c, 2, "F-1", "boss0001");
    // 风机 named no archive file, yet it still has one, with a longer header than pump.h's.
    EXPECT_TRUE(fan.content.startsWith(g(u"设备名称\t设备编号\t规格型号")));
}

TEST(Admin, BadInputIsRefusedAndChangesNothing)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ASSERT_TRUE(writeFile(server.folder() + QStringLiteral("/bad.csv"),
                          QByteArrayLiteral("node,name,number\n10001,ok,NEW-1\n99999,lost,NEW-2\n")));
    const struct
    {
        QStringList words;
        const char* message;
    } cases[] = {
        {{QStringLiteral("device"), QStringLiteral("import"), server.folder() + QStringLiteral("/bad.csv")},
         "bad.csv:3: no organization node 99999; nothing imported"},
        {words("user add unit01 korvane1 重名 10"), "the name is taken"},
        {words("user add has_under korvane1 下划线"), "用户名不可包含"},
        {words("user set-level unit01 1000000"), "the level must be 0 to 999999"},
        {words("user set-level nobody99 10"), "no user nobody99"},
        {words("org add-unit 10001 10009 孙节点"), "is not a department"},
        // Nodes no level but the administrators' could reach.
        {words("org add-department 500 小部门"), "a multiple of 10000 from 10000 to 990000"},
        {words("org add-department 885000 审计部"), "a multiple of 10000 from 10000 to 990000"},
        {words("org add-unit 10000 11000 远单位"), "1 to 999 above its department's (10001 to 10999)"},
        {words("org add-unit 10000 10000 同值"), "1 to 999 above its department's"},
        {words("org remove 10000"), "still has units or devices"},
        {{QStringLiteral("org"), QStringLiteral("rename"), QStringLiteral("10001"), QStringLiteral("坏[#0#]名")},
         "without tabs"},
        {words("demo"), "not empty"},
        {words("frobnicate"), "not a command"},
    };
    for (const auto& item : cases) {
        const auto result = server.admin(item.words);
        EXPECT_NE(result.exitCode, 0) << item.words.join(u' ').toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(item.message))) << result.err.toStdString();
    }
    const auto list = server.admin(words("device list 10001"));
    EXPECT_FALSE(list.out.contains(QStringLiteral("NEW-1")));
    // Node 10001's listing still has its 24 lines, so no refused command changed its devices.
    EXPECT_EQ(list.out.count(u'\n'), 24);
}

} // namespace
