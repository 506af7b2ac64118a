/*
 * Builds the fixed demo data set. seed() first checks that the database is empty. Inside one
 * transaction it then adds four accounts, the department and unit tree, and 24 devices per unit,
 * each with an archive built by archiveContent(). Every varied value comes from Dice instances
 * seeded from a running device index, so the same calls always produce the same rows and archive
 * texts. archiveFor() only serializes archiveContent()'s result, so archives can be built without
 * a database.
 */
#include "admin/DemoSeed.h"

#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "store/PasswordHash.h"
#include "store/UserStore.h"
#include "text/Gbk.h"
#include "wire/ArchiveText.h"

#include <QDate>
#include <QStringList>

namespace korvane::server::DemoSeed {
namespace {

// Names and archive cells are stored as GBK bytes, so every Chinese literal passes through here.
QByteArray g(const QString& text)
{
    return gbk::encode(text);
}

// A small deterministic generator, so every demo database is the same.
class Dice
{
public:
    // The draws depend only on the seed. For example, Dice(0).below(4) sets the state to
    // 1013904223, shifts it right by 8 to get 3960563 and returns 3960563 % 4 = 3.
    explicit Dice(quint32 seed) : m_state(seed) {}
    int below(int n)
    {
        // Unsigned arithmetic wraps modulo 2^32, so the update is well defined for any state. The
        // shift keeps the top 24 bits, and n must be at least 1.
        m_state = m_state * 1664525u + 1013904223u;
        return int((m_state >> 8) % quint32(n));
    }
    template <typename T>
    const T& pick(const QList<T>& list)
    {
        return list[below(int(list.size()))];
    }

private:
    quint32 m_state;
};

struct DepartmentPlan
{
    QString name;
    QStringList units;
};

const QList<DepartmentPlan>& departments()
{
    static const QList<DepartmentPlan> plans = {
        {QStringLiteral("动力部"), {QStringLiteral("锅炉车间"), QStringLiteral("空压站"), QStringLiteral("配电室")}},
        {QStringLiteral("生产一部"), {QStringLiteral("一车间"), QStringLiteral("二车间"), QStringLiteral("三车间")}},
        {QStringLiteral("生产二部"), {QStringLiteral("四车间"), QStringLiteral("五车间"), QStringLiteral("包装车间")}},
        {QStringLiteral("质检部"), {QStringLiteral("理化室"), QStringLiteral("计量室")}},
        {QStringLiteral("仓储物流部"), {QStringLiteral("原料库"), QStringLiteral("成品库")}},
    };
    return plans;
}

const QStringList kDeviceKinds = {
    QStringLiteral("离心泵"),     QStringLiteral("空气压缩机"),   QStringLiteral("电力变压器"),
    QStringLiteral("数控车床"),   QStringLiteral("立式加工中心"), QStringLiteral("电动叉车"),
    QStringLiteral("冷却塔"),     QStringLiteral("燃气锅炉"),     QStringLiteral("螺杆冷水机组"),
    QStringLiteral("自动包装机"), QStringLiteral("电子天平"),     QStringLiteral("桥式起重机"),
};
const QStringList kMakers = {QStringLiteral("华东机械厂"), QStringLiteral("长江动力设备有限公司"),
                             QStringLiteral("北方重工集团"), QStringLiteral("南方精密仪器厂"),
                             QStringLiteral("中原电气股份有限公司")};
const QStringList kPeople = {QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李强"),
                             QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("杨磊"),
                             QStringLiteral("赵敏"), QStringLiteral("周杰")};
// The first state is listed three times among five entries, so it is drawn three times as often as
// each of the others.
const QStringList kStates = {QStringLiteral("在用"), QStringLiteral("在用"), QStringLiteral("在用"),
                             QStringLiteral("备用"), QStringLiteral("检修")};
const QStringList kParts = {QStringLiteral("电动机"), QStringLiteral("轴承"),   QStringLiteral("机械密封"),
                            QStringLiteral("联轴器"), QStringLiteral("控制柜"), QStringLiteral("减速机"),
                            QStringLiteral("过滤器"), QStringLiteral("压力表"), QStringLiteral("皮带")};
const QStringList kChanges = {QStringLiteral("更换轴承"),         QStringLiteral("更换机械密封"),
                              QStringLiteral("电机绕组重绕"),     QStringLiteral("控制系统升级改造"),
                              QStringLiteral("年度大修"),         QStringLiteral("安装位置调整"),
                              QStringLiteral("更换压力表并校验"), QStringLiteral("润滑系统改造")};
const QStringList kReasons = {QStringLiteral("运行异响"), QStringLiteral("定期保养"),     QStringLiteral("漏油"),
                              QStringLiteral("节能改造"), QStringLiteral("生产工艺调整"), QStringLiteral("检定到期")};

// Months and days are not zero-padded: 5 March 2009 becomes "2009-3-5".
QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-M-d"));
}

struct DemoAccount
{
    const char* name;
    QString nickname;
    int level;
};

} // namespace

ArchiveContent archiveContent(int deviceIndex, const QByteArray& name, const QByteArray& number, int changeRows)
{
    // The archive's dice has its own seed formula, independent of the device dice in seed(). The
    // archive for a given index is therefore the same whether it is built while seeding or on its
    // own.
    Dice dice(quint32(deviceIndex) * 7919u + 17u);
    // made falls within 4000 days from 2008-01-01; bought comes 30 to 149 days after it, and
    // commissioned another 10 to 69 days later.
    const QDate made = QDate(2008, 1, 1).addDays(dice.below(4000));
    const QDate bought = made.addDays(30 + dice.below(120));
    const QDate commissioned = bought.addDays(10 + dice.below(60));
    ArchiveContent content = StandardArchive(name, number);
    // A braced list evaluates its elements left to right, so the draws below happen in a fixed
    // order. The final remark is filled in only when below(4) returns 0 and is empty otherwise.
    content.recordValues = {
        name,
        number,
        g(QStringLiteral("XK-%1型").arg(100 + dice.below(900))),
        g(kMakers[dice.below(int(kMakers.size()))]),
        g(QStringLiteral("CC%1").arg(2000000 + dice.below(7000000))),
        g(dateText(made)),
        g(dateText(bought)),
        g(dateText(commissioned)),
        g(QStringLiteral("%1号厂房%2区").arg(1 + dice.below(9)).arg(QChar(u'A' + dice.below(6)))),
        g(QString::number(5000 + dice.below(500) * 1000)),
        g(dice.below(3) == 0 ? QStringLiteral("特种设备") : QStringLiteral("通用设备")),
        g(kStates[dice.below(int(kStates.size()))]),
        g(QStringLiteral("%1个月").arg(QList<int>{1, 3, 6, 12}[dice.below(4)])),
        g(kPeople[dice.below(int(kPeople.size()))]),
        g(QStringLiteral("138%1").arg(10000000 + dice.below(89999999))),
        dice.below(4) == 0 ? g(QStringLiteral("重点监控设备")) : QByteArray(),
    };
    // Each archive gets three to six component rows, numbered from 1.
    const int componentRows = 3 + dice.below(4);
    for (int i = 1; i <= componentRows; ++i) {
        content.components.rows.append({QByteArray::number(i), g(kParts[dice.below(int(kParts.size()))]),
                                        g(QStringLiteral("GB-%1").arg(dice.below(9000) + 1000)),
                                        QByteArray::number(1 + dice.below(4)),
                                        g(QStringLiteral("%1个月").arg(6 * (1 + dice.below(4)))),
                                        dice.below(3) == 0 ? g(QStringLiteral("易损件")) : QByteArray()});
    }
    // Each change date lies 20 to 219 days after the previous one, starting from commissioning, so
    // the change rows come out in date order.
    QDate changed = commissioned;
    for (int i = 1; i <= changeRows; ++i) {
        changed = changed.addDays(20 + dice.below(200));
        content.changes.rows.append(
            {QByteArray::number(i), g(dateText(changed)), g(kChanges[dice.below(int(kChanges.size()))]),
             g(kReasons[dice.below(int(kReasons.size()))]), g(kPeople[dice.below(int(kPeople.size()))])});
    }
    return content;
}

QByteArray archiveFor(int deviceIndex, const QByteArray& name, const QByteArray& number, int changeRows)
{
    return WriteArchiveText(archiveContent(deviceIndex, name, number, changeRows));
}

bool seed(const Database& db, QString* error, PasswordCost cost)
{
    UserStore users(db);
    OrgStore org(db);
    DeviceStore devices(db);
    // Seeding is refused unless all three counts are zero, so running the seed again cannot
    // duplicate accounts, nodes or devices.
    if (users.count() != 0 || org.count() != 0 || devices.count() != 0) {
        if (error)
            *error = QStringLiteral("the database is not empty; the demo organization is made only in an empty one");
        return false;
    }
    auto fail = [error](const QString& what) {
        if (error)
            *error = what;
        return false;
    };

    // Every failure below returns before commit() is reached, so no part of a failed seed is
    // committed.
    Transaction transaction(db);
    const QList<DemoAccount> accounts = {
        {"admin01", QStringLiteral("系统管理员"), 999999},
        {"audit01", QStringLiteral("审计员"), 888888},
        {"dept01", QStringLiteral("动力部主管"), 10000},
        {"unit01", QStringLiteral("锅炉车间设备员"), 10001},
    };
    for (const DemoAccount& account : accounts) {
        // Each account hashes the demo password separately with the given cost. An empty hash
        // counts as a failure.
        const QByteArray hash = PasswordHash::make(kDemoPassword, cost);
        if (hash.isEmpty() || !users.add(UserRecord{0, account.name, hash, g(account.nickname), {}, account.level}))
            return fail(QStringLiteral("cannot add the demo account %1").arg(QLatin1String(account.name)));
    }

    int deviceIndex = 0;
    for (qsizetype d = 0; d < departments().size(); ++d) {
        const DepartmentPlan& plan = departments()[d];
        // The five plans get department values 10000 through 50000. A unit adds its position plus
        // one, so the third unit of the second department is 20003.
        const int departmentValue = int(d + 1) * 10000;
        if (!org.add(OrgNode{departmentValue, g(plan.name), 0, 0}))
            return fail(QStringLiteral("cannot add the department %1").arg(plan.name));
        for (qsizetype u = 0; u < plan.units.size(); ++u) {
            const int unitValue = departmentValue + int(u) + 1;
            if (!org.add(OrgNode{unitValue, g(plan.units[u]), departmentValue, 0}))
                return fail(QStringLiteral("cannot add the unit %1").arg(plan.units[u]));
            // 24 devices in each of the 13 units give deviceIndex values 1 to 312. Each index
            // seeds both that device's dice and its archive's dice.
            for (int k = 1; k <= 24; ++k) {
                ++deviceIndex;
                Dice dice(quint32(deviceIndex) * 104729u);
                const QByteArray name =
                    g(kDeviceKinds[dice.below(int(kDeviceKinds.size()))] + QStringLiteral("%1号").arg(k));
                // The number joins the unit value with a two-digit device count: unit 10001 and k
                // = 7 give SB10001-07. Its lower-case form, sb10001-07, becomes the QR page.
                const QByteArray number =
                    "SB" + QByteArray::number(unitValue) + "-" + QByteArray::number(k).rightJustified(2, '0');
                DeviceRecord device;
                device.node = unitValue;
                device.name = name;
                device.number = number;
                device.componentsShown = QByteArray::number(3);
                // The view password set next comes from 10000000 + a·10000 + b, with a below 9000
                // and b below 10000. That spans 10000000 to 99999999, and it is set only when the
                // first draw returns 0, one outcome in three.
                device.changesShown = QByteArray::number(2);
                // Eight digits: a guesser from one address gets a few tries a minute.
                // (Two draws: one draw of the dice has 24 bits.)
                device.viewPassword = dice.below(3) == 0
                                          ? QByteArray::number(10000000 + dice.below(9000) * 10000 + dice.below(10000))
                                          : QByteArray();
                device.qrPage = number.toLower();
                // The archive gets 2 to 5 change rows. The password branch draws either zero or
                // two extra values, so this count also depends on which branch was taken.
                const QByteArray archive = archiveFor(deviceIndex, name, number, 2 + dice.below(4));
                if (!devices.add(device, archive))
                    return fail(QStringLiteral("cannot add the device %1").arg(QString::fromLatin1(number)));
            }
        }
    }
    if (!transaction.commit())
        return fail(QStringLiteral("cannot commit the demo organization"));
    return true;
}

} // namespace korvane::server::DemoSeed
