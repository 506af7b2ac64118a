// The organization tree and the device index of a node, with the browse rule applied by the
// server.
#include "E2eSupport.h"
#include "text/SplitText.h"

#include <QFile>

using namespace korvane::e2e;
using korvane::SplitText;

namespace {

// The fixture adds nothing of its own, so each test here gets its server and its `loggedIn`
// clients from DemoServerTest.
class Browse : public DemoServerTest
{};

// Splits an index reply into lines at CRLF and each line into tab-separated fields, copying each
// field into its own QByteArray. The fields then stay usable after the reply they came from is
// gone.
QList<QList<QByteArray>> indexLines(const QByteArray& text)
{
    QList<QList<QByteArray>> lines;
    for (const QByteArrayView line : SplitText(text, "\r\n")) {
        QList<QByteArray> fields;
        for (const QByteArrayView field : SplitText(line, "\t"))
            fields.append(field.toByteArray());
        lines.append(fields);
    }
    return lines;
}

// A tree reply holds one record per department, separated by [&0&]. Each record is
// "name[#0#]id[#1#]" followed by its units, separated by [#2#], each unit again "name[#0#]id".
TEST_F(Browse, TreeHoldsTheDemoDepartmentsAndUnits)
{
    auto c = loggedIn("unit01");
    c->send(u"树名");
    const QByteArray tree = c->payloadOf(u"树名");
    const QList<QByteArrayView> records = SplitText(tree, "[&0&]");
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0],
              QByteArrayView(g(u"动力部[#0#]10000[#1#]锅炉车间[#0#]10001[#2#]空压站[#0#]10002[#2#]配电室[#0#]10003")));
    for (qsizetype d = 0; d < records.size(); ++d) {
        const QList<QByteArrayView> parts = SplitText(records[d], "[#1#]");
        ASSERT_EQ(parts.size(), 2);
        const QList<QByteArrayView> department = SplitText(parts[0], "[#0#]");
        ASSERT_EQ(department.size(), 2);
        // Department d has id (d+1)*10000. For example, the record at d = 1 must carry 20000.
        EXPECT_EQ(department[1], QByteArray::number((d + 1) * 10000));
        const QList<QByteArrayView> units = SplitText(parts[1], "[#2#]");
        // Every department lists at least two units.
        ASSERT_GE(units.size(), 2);
        for (qsizetype u = 0; u < units.size(); ++u)
            EXPECT_EQ(SplitText(units[u], "[#0#]").value(1), QByteArray::number((d + 1) * 10000 + u + 1));
    }
}

TEST_F(Browse, UnitIndexHasSevenFieldsPerDevice)
{
    auto c = loggedIn("unit01");
    c->send(u"设名", "10001");
    // Unit 10001 holds 24 devices, each one on its own line with exactly seven fields.
    const QList<QList<QByteArray>> lines = indexLines(c->payloadOf(u"设名"));
    ASSERT_EQ(lines.size(), 24);
    for (const QList<QByteArray>& fields : lines)
        ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(lines[0][0], QByteArray("1"));
    EXPECT_EQ(lines[0][1], g(u"桥式起重机1号"));
    EXPECT_EQ(lines[0][2], QByteArray("SB10001-01"));
    EXPECT_EQ(lines[0][3], QByteArray("3"));
    EXPECT_EQ(lines[0][4], QByteArray("2"));
    // Field 5 is not checked here. The import test below shows that it carries the view password.
    EXPECT_EQ(lines[0][6], QByteArray("sb10001-01"));
}

TEST_F(Browse, BrowseRuleDecidesWhichNodesAnswer)
{
    const struct
    {
        const char* user;
        const char* node;
        // A negative count marks a request the server must refuse.
        int devices; // -1: refused
    } cases[] = {
        {"unit01", "10001", 24},  {"unit01", "10002", -1},  {"unit01", "10000", -1}, {"unit01", "20001", -1},
        {"dept01", "10000", 72},  {"dept01", "10003", 24},  {"dept01", "20001", -1}, {"audit01", "50002", 24},
        {"admin01", "20000", 72}, {"admin01", "40000", 48},
    };
    for (const auto& item : cases) {
        auto c = loggedIn(item.user);
        c->send(u"设名", item.node);
        // The checks below read replies already received (index 0) and the absence of a "设名"
        // reply, so the exchange is synced first.
        ASSERT_TRUE(c->sync());
        const std::string label = std::string(item.user) + " " + item.node;
        if (item.devices < 0) {
            // A notice payload is "16" followed by its text.
            EXPECT_EQ(c->payloadOf(u"提示", 0), QByteArray("16") + g(u"浏览权限等级不够,请联系管理员")) << label;
            EXPECT_FALSE(c->has(u"设名")) << label;
        } else {
            EXPECT_EQ(indexLines(c->payloadOf(u"设名", 0)).size(), item.devices) << label;
        }
    }
}

// The server keeps index replies ready; a device changed by another process on the same database
// (here the admin command's import) is in the next reply all the same, of the unit and of its
// department.
TEST_F(Browse, DevicesImportedWhileTheServerRunsAreInTheNextIndex)
{
    auto c = loggedIn("admin01");
    // Both indexes are asked for before the import, so the server already holds ready replies for
    // the department and the unit that the import must not leave stale.
    for (const char* node : {"10000", "10001"}) {
        c->send(u"设名", node);
        ASSERT_FALSE(c->payloadOf(u"设名").contains("SB-NEW")) << node;
    }
    QFile file(server.folder() + QStringLiteral("/devices.tsv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The row with the existing number SB10001-01 renames device 1 and sets its view password. The
    // row with SB-NEW adds a device with no view password.
    file.write(g(u"node\tname\tnumber\tview_password\n10001\t改名的起重机\tSB10001-01\tnewpw\n"
                 u"10001\t新水泵\tSB-NEW\t\n"));
    file.close();
    const auto result = server.admin({QStringLiteral("device"), QStringLiteral("import"), file.fileName()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    for (const char* node : {"10000", "10001"}) {
        // The renamed device must show up as entry "1" both under the unit 10001 and under its
        // department 10000.
        const QList<QByteArray> renamed = IndexEntry(*c, node, "1");
        ASSERT_EQ(renamed.size(), 7) << node;
        EXPECT_EQ(renamed[1], g(u"改名的起重机")) << node;
        EXPECT_EQ(renamed[5], QByteArray("newpw")) << node;
        c->send(u"设名", node);
        EXPECT_TRUE(c->payloadOf(u"设名").contains(g(u"新水泵\tSB-NEW"))) << node;
    }
}

TEST_F(Browse, UnknownAndMalformedNodesAreRefusedWithANotice)
{
    auto c = loggedIn("admin01");
    // The node values cover an unknown id, zero, a negative id, a non-numeric id and an empty one,
    // and each must get the same notice.
    for (const QByteArray& node :
         {QByteArray("99999"), QByteArray("0"), QByteArray("-5"), QByteArray("abc"), QByteArray()}) {
        c->send(u"设名", node);
        EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"该组织节点不存在,请刷新列表")) << node.toStdString();
    }
    ASSERT_TRUE(c->sync());
    // None of the refused requests produced a "设名" reply.
    EXPECT_FALSE(c->has(u"设名"));
}

} // namespace
