// Floods that need no rights, or only a unit's: update downloads before login, and plan
// reminders sent to everyone online.
#include "E2eSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace korvane::e2e;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class FloodBounds : public LimitedServerTest
{};

// Before a login, at most the bounded number of update downloads run at once, each at the
// bounded pace; a logged-in client is not held to either.
TEST_F(FloodBounds, UpdateDownloadsBeforeLoginAreFewAndPaced)
{
    const QString updates = server.folder() + QStringLiteral("/updates");
    ASSERT_TRUE(QDir().mkpath(updates));
    const QByteArray update(256 * 1024, 'u'); // four pieces of 64 KiB
    ASSERT_TRUE(writeFile(updates + QStringLiteral("/korvane-1.3.exe"), update));
    start({QStringLiteral("--updates"), updates, QStringLiteral("--max-updates-before-login"), QStringLiteral("1"),
           QStringLiteral("--update-kib-per-second-before-login"), QStringLiteral("128")});

    auto first = client();
    first->send(u"更新");
    EXPECT_EQ(first->payloadOf(u"更新"), QByteArray::number(update.size()));
    auto second = std::make_unique<TestClient>(server.port(), QStringLiteral("127.0.0.2"));
    second->send(u"更新");
    EXPECT_TRUE(second->waitFor(u"更错"));
    EXPECT_EQ(second->payloadOf(u"提示"), QByteArray("48") + g(u"下载更新的连接过多,请稍后再试"));
    auto member = loggedIn("unit01");
    member->send(u"更新");
    EXPECT_EQ(member->payloadOf(u"更新"), QByteArray::number(update.size()));

    // 256 KiB at 128 KiB a second: the last piece goes no sooner than 1.5 s after the first.
    QElapsedTimer paced;
    paced.start();
    EXPECT_EQ(PullUpdate(*first), update);
    EXPECT_GE(paced.elapsed(), 1400);
    EXPECT_EQ(PullUpdate(*member), update);
    // The first download has ended: another connection may begin one.
    second->send(u"更新");
    EXPECT_EQ(second->payloadOf(u"更新"), QByteArray::number(update.size()));
}

class Reminders : public FloodBounds
{
protected:
    QString clockFile() const { return server.folder() + QStringLiteral("/now"); }
    bool setTime(const QTime& time) const
    {
        return writeFile(clockFile(), QDateTime(QDate(2026, 3, 5), time).toString(Qt::ISODate).toLatin1());
    }
    // Items for SB10001-01 to everyone, each every hour at minute 5.
    static QByteArray hourlyItems(int count)
    {
        QList<QByteArray> items;
        for (int i = 0; i < count; ++i)
            items.append("[&1&]SB10001-01[&1&]@all[&1&]" + g(u"分") + "[&1&]5[&1&]" + g(u"巡检")
                         + QByteArray::number(i));
        return "unit01[&0&]" + items.join("\r\n");
    }
};

TEST_F(Reminders, ADevicesItemsAreBoundedAndReminderFloodsAreFolded)
{
    ASSERT_TRUE(setTime(QTime(9, 0)));
    start({QStringLiteral("--clock-file"), clockFile(), QStringLiteral("--schedule-tick-ms"), QStringLiteral("50"),
           QStringLiteral("--max-plan-items-per-device"), QStringLiteral("6"),
           QStringLiteral("--max-reminders-per-minute"), QStringLiteral("2")});
    auto planner = loggedIn("unit01");
    planner->send(u"计添", hourlyItems(4));
    EXPECT_EQ(planner->payloadOf(u"计添"), g(u"计划已保存:新增4项,修改0项,删除0项"));
    // The bound is the device's, over saves: three more would make seven.
    planner->send(u"计添", hourlyItems(3));
    EXPECT_EQ(planner->payloadOf(u"计添"), g(u"计划未保存:每台设备最多6项计划"));
    planner->send(u"计添", hourlyItems(2));
    EXPECT_EQ(planner->payloadOf(u"计添"), g(u"计划已保存:新增2项,修改0项,删除0项"));

    // Six reminders fall due in one minute: a session is shown two, then told of four more.
    auto reader = loggedIn("dept01");
    ASSERT_TRUE(setTime(QTime(9, 5)));
    int shown = 0;
    QByteArray folded;
    while (const auto notice = reader->waitFor(u"提示", 5000)) {
        if (notice->payload.startsWith(QByteArray("64") + g(u"计划提醒 [")))
            ++shown;
        else
            folded = notice->payload;
        if (!folded.isEmpty())
            break;
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(folded, QByteArray("64") + g(u"另有4条计划提醒未逐条显示(每分钟最多显示2条)"));
}

} // namespace
