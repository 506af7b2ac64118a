// A device's plan saved ("计添") and read back ("计取").
#include "E2eSupport.h"
#include "text/SplitText.h"

#include <QFile>

using namespace korvane::e2e;
using korvane::SplitText;

namespace {

// An empty fixture: the tests here use only what DemoServerTest provides, such as loggedIn(),
// client() and server.
class Plans : public DemoServerTest
{};

// The items of a "计取" reply, each split into its fields.
QList<QList<QByteArray>> readPlan(TestClient& c, const QByteArray& device)
{
    // The request always names unit01 as its user, whatever account c is logged in as. The auditor
    // and administrator tests below still get the plan back through it.
    c.send(u"计取", "unit01[&0&]" + device);
    // Items are separated by CRLF and fields within an item by "[&1&]". For a device with no plan
    // the tests expect this to yield an empty list.
    const QByteArray reply = c.payloadOf(u"计取");
    QList<QList<QByteArray>> items;
    for (const QByteArrayView line : SplitText(reply, "\r\n")) {
        QList<QByteArray> fields;
        // Each field is copied with toByteArray because the views point into reply, which is
        // destroyed when the function returns.
        for (const QByteArrayView field : SplitText(line, "[&1&]"))
            fields.append(field.toByteArray());
        // An item keeps however many fields it had; callers check the count themselves before
        // indexing.
        items.append(fields);
    }
    return items;
}

// Fields are, in order: id, device, the owner path "dept01|unit01", type, time and content, the
// same layout the tests expect back from "计取". An empty id asks for a new item; a known id targets
// that item. A trailing "待删除" field marks the item for deletion.
QByteArray item(const QByteArray& id, const QByteArray& device, const char16_t* type, const QByteArray& time,
                const char16_t* content, bool deleted = false)
{
    QByteArray out =
        id + "[&1&]" + device + "[&1&]dept01|unit01[&1&]" + g(type) + "[&1&]" + time + "[&1&]" + g(content);
    if (deleted)
        out += "[&1&]" + g(u"待删除");
    return out;
}

TEST_F(Plans, SavedPlanIsReadBackWithIdentifiers)
{
    auto c = loggedIn("unit01");
    // The plan starts empty, so the added, modified and deleted counts below are exact.
    EXPECT_TRUE(readPlan(*c, "SB10001-01").isEmpty());

    // Two new items are joined by CRLF in one save, and the reply counts both as added.
    c->send(u"计添", "unit01[&0&]" + item("", "SB10001-01", u"时", "8/30", u"每日点检") + "\r\n"
                         + item("", "SB10001-01", u"月", "12/31/23/59", u"年度检定"));
    EXPECT_EQ(c->payloadOf(u"计添"), g(u"计划已保存:新增2项,修改0项,删除0项"));
    QList<QList<QByteArray>> items = readPlan(*c, "SB10001-01");
    ASSERT_EQ(items.size(), 2);
    // The six fields come back in the layout item() builds, with an id filled in because none was
    // sent.
    ASSERT_EQ(items[0].size(), 6);
    EXPECT_FALSE(items[0][0].isEmpty());
    EXPECT_EQ(items[0][1], QByteArray("SB10001-01"));
    EXPECT_EQ(items[0][2], QByteArray("dept01|unit01"));
    EXPECT_EQ(items[0][3], g(u"时"));
    EXPECT_EQ(items[0][4], QByteArray("8/30"));
    EXPECT_EQ(items[0][5], g(u"每日点检"));
    // The second item read back is the monthly one, in the order the items were saved.
    EXPECT_EQ(items[1][4], QByteArray("12/31/23/59"));

    // Update the first, delete the second, add a third, and drop one added and marked at once.
    c->send(u"计添", "unit01[&0&]" + item(items[0][0], "SB10001-01", u"周", "1/08/05", u"每周点检") + "\r\n"
                         + item(items[1][0], "SB10001-01", u"月", "12/31/23/59", u"年度检定", true) + "\r\n"
                         + item("", "SB10001-01", u"分", "15", u"整点后一刻巡查") + "\r\n"
                         + item("", "SB10001-01", u"分", "20", u"没保存就删了", true));
    // The update counts as one modified and the marked known id as one deleted. Only the third
    // item counts as added; the fourth has no id and is marked for deletion, so it counts nowhere.
    EXPECT_EQ(c->payloadOf(u"计添"), g(u"计划已保存:新增1项,修改1项,删除1项"));
    items = readPlan(*c, "SB10001-01");
    // What remains is the updated first item and the new third one.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0][3], g(u"周"));
    EXPECT_EQ(items[0][4], QByteArray("1/08/05"));
    EXPECT_EQ(items[1][5], g(u"整点后一刻巡查"));
    // Another device's plan is its own.
    EXPECT_TRUE(readPlan(*c, "SB10001-02").isEmpty());
}

TEST_F(Plans, InvalidItemsRefuseTheWholeSave)
{
    auto c = loggedIn("unit01");
    const struct
    {
        // One or more items joined by CRLF; the refusal names the first bad item by its 1-based
        // position.
        QByteArray items;
        const char16_t* reply;
    } cases[] = {
        {item("", "SB10001-01", u"时", "24/30", u"小时越界"), u"计划未保存:第1项任务类型或任务时间不正确"},
        {item("", "SB10001-01", u"秒", "5", u"没有这种类型"), u"计划未保存:第1项任务类型或任务时间不正确"},
        {item("", "SB10001-01", u"日", "8/30", u"少一个数"), u"计划未保存:第1项任务类型或任务时间不正确"},
        {item("", "SB10001-01", u"时", "8/30", u"　 "), u"计划未保存:第1项消息内容为空或过长"},
        {item("", "SB10001-01", u"时", "8/30", u""), u"计划未保存:第1项格式不正确"}, // the empty last field is dropped
        {item("", "SB10001-01", u"时", "8/30", u"好的") + "\r\n" + item("77", "SB10001-01", u"时", "8/30", u"不存在"),
         u"计划未保存:第2项计划项不存在,请刷新后再试"},
        {item("", "SB20001-01", u"时", "8/30", u"别的车间"), u"计划未保存:第1项权限等级不够"},
        {item("", "SB99999-99", u"时", "8/30", u"没有这台设备"), u"计划未保存:第1项设备不存在"},
        {QByteArray("1[&1&]2[&1&]3"), u"计划未保存:第1项格式不正确"},
    };
    // Every case must be refused as a whole. The empty check after the loop shows that even the
    // valid first item of the two-item case was not stored.
    for (const auto& c2 : cases) {
        c->send(u"计添", "unit01[&0&]" + c2.items);
        EXPECT_EQ(c->payloadOf(u"计添"), g(c2.reply)) << c2.items.toStdString();
    }
    EXPECT_TRUE(readPlan(*c, "SB10001-01").isEmpty());
}

TEST_F(Plans, AuditorsReadPlansButDoNotChangeThem)
{
    auto admin = loggedIn("admin01");
    admin->send(u"计添", "admin01[&0&]" + item("", "SB10001-01", u"时", "8/30", u"每日点检"));
    EXPECT_EQ(admin->payloadOf(u"计添"), g(u"计划已保存:新增1项,修改0项,删除0项"));

    auto auditor = loggedIn("audit01");
    EXPECT_EQ(readPlan(*auditor, "SB10001-01").size(), 1);
    // Reading is allowed, but the save is refused and the count stays at one.
    auditor->send(u"计添", "audit01[&0&]" + item("", "SB10001-01", u"时", "9/30", u"审计员加的"));
    EXPECT_EQ(auditor->payloadOf(u"计添"), g(u"计划未保存:当前账号不能修改计划"));
    EXPECT_EQ(readPlan(*auditor, "SB10001-01").size(), 1);
}

TEST_F(Plans, PlanOfATextNamingDevicesOfTwoUnitsIsOnlyForWhoMaySeeThemAll)
{
    // A device of 锅炉车间 gets a plan by its name; later a device of 空压站 gets the same name.
    const auto import = [&](const QString& rows) {
        QFile file(server.folder() + QStringLiteral("/devices.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((QStringLiteral("node,name,number\n") + rows).toUtf8());
        file.close();
        // Runs the command-line import against the same database while the server keeps running.
        const auto result = server.admin({QStringLiteral("device"), QStringLiteral("import"), file.fileName()});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    };
    import(QStringLiteral("10001,共用名称泵,SB10001-90\n"));
    auto unit = loggedIn("unit01");
    // The item gives the device by its name, which at this point matches one device only.
    unit->send(u"计添", "unit01[&0&]" + item("", g(u"共用名称泵"), u"时", "8/30", u"每日点检"));
    ASSERT_EQ(unit->payloadOf(u"计添"), g(u"计划已保存:新增1项,修改0项,删除0项"));
    const QByteArray id = readPlan(*unit, g(u"共用名称泵")).value(0).value(0);
    ASSERT_FALSE(id.isEmpty());
    import(QStringLiteral("10002,共用名称泵,SB10002-90\n"));

    auto other = client();
    // A self-registered account starts without access. The set-level command then gives it level
    // 10002, so it can see only the second device with the shared name.
    other->send(u"注册", g(u"unit0002\r\nsecret12\r\n空压站设备员\r\n"));
    ASSERT_TRUE(other->waitFor(u"提示").has_value());
    ASSERT_EQ(server
                  .admin({QStringLiteral("user"), QStringLiteral("set-level"), QStringLiteral("unit0002"),
                          QStringLiteral("10002")})
                  .exitCode,
              0);
    ASSERT_EQ(other->login("unit0002", "secret12").size(), 3);

    // The unit that may see only one of the two devices reads, rewrites and deletes nothing.
    for (TestClient* c : {other.get(), unit.get()}) {
        // An ambiguous name refuses the read with a "提示" prompt instead of a "计取" reply.
        c->send(u"计取", "x[&0&]" + g(u"共用名称泵"));
        EXPECT_EQ(c->payloadOf(u"提示"), QByteArray("16") + g(u"设备名称对应多台设备,请显示设备编号后再查看计划"));
        c->send(u"计添", "x[&0&]" + item(id, g(u"共用名称泵"), u"时", "9/30", u"改掉"));
        EXPECT_EQ(c->payloadOf(u"计添"), g(u"计划未保存:第1项权限等级不够"));
        c->send(u"计添", "x[&0&]" + item(id, g(u"共用名称泵"), u"时", "8/30", u"每日点检", true));
        EXPECT_EQ(c->payloadOf(u"计添"), g(u"计划未保存:第1项权限等级不够"));
        // sync lets any late reply arrive, so the check after it proves no "计取" data came at all.
        ASSERT_TRUE(c->sync());
        EXPECT_FALSE(c->has(u"计取"));
    }

    // The administrator, who may see both, still reads it; a new item by that name is ambiguous,
    // and a text that names no device is refused.
    auto admin = loggedIn("admin01");
    // The administrator still reads the one existing item by that name.
    const QList<QList<QByteArray>> items = readPlan(*admin, g(u"共用名称泵"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].value(5), g(u"每日点检"));
    // A new item cannot tell which of the two devices is meant, so the save is refused.
    admin->send(u"计添", "admin01[&0&]" + item("", g(u"共用名称泵"), u"时", "8/30", u"新的"));
    EXPECT_EQ(admin->payloadOf(u"计添"), g(u"计划未保存:第1项设备名称对应多台设备,请用设备编号"));
    admin->send(u"计取", "admin01[&0&]" + g(u"没有这台设备"));
    EXPECT_EQ(admin->payloadOf(u"提示"), QByteArray("16") + g(u"设备不存在,请刷新设备列表"));
}

} // namespace
