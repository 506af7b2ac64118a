// The real client's plan editor against the real server: open a demo device's plan, add an
// item for two recipients, save, see the server's answer and the item's identifier; a
// recipient on another connection gets it as a notice when its minute comes (the server reads
// its time from a clock file the test moves); marked and saved, it is gone and fires no more.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "ServerProcess.h"
#include "TestClient.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"
#include "ui/plans/PlanWindow.h"
#include "ui/plans/TimeSpinBox.h"
#include "widgets/PartStatusBar.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

class ClientPlanE2eTest : public QObject
{
    Q_OBJECT

    template <typename W>
    static W* find(QWidget* window, const char16_t* name)
    {
        return window->findChild<W*>(QString::fromUtf16(name));
    }
    static QStringList column(QWidget* window, int c)
    {
        auto* list = find<QTreeWidget>(window, u"超表1");
        QStringList out;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            out.append(list->topLevelItem(r)->text(c));
        return out;
    }
    // With KORVANE_SHOT_DIR set (under a real display), the whole screen as `name`.png.
    static void screenshot(QWidget* window, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVANE_SHOT_DIR");
        if (dir.isEmpty())
            return;
        window->raise();
        window->activateWindow();
        QTest::qWait(500); // let the X server draw before the picture is taken
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     dir + u'/' + name + QStringLiteral(".png")});
    }

    static bool setServerTime(const QString& path, const QTime& time)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(QDateTime(QDate(2026, 3, 5), time).toString(Qt::ISODate).toLatin1()) > 0;
    }

private slots:
    void addSaveAndDeleteAnItem()
    {
        e2e::ServerProcess server;
        const QString clockFile = server.folder() + QStringLiteral("/now");
        QVERIFY(setServerTime(clockFile, QTime(8, 4, 50)));
        QVERIFY2(server.start({QStringLiteral("--clock-file"), clockFile, QStringLiteral("--schedule-tick-ms"),
                               QStringLiteral("50")}),
                 qPrintable(server.error()));
        // A recipient logged in on a second connection.
        e2e::TestClient recipient(server.port());
        QVERIFY(recipient.connected());
        QCOMPARE(recipient.login("unit01", "korvane1").size(), 3);
        ClientUi ui(server.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);
        MainWindow* main = LogInAndOpenDemoUnit(ui);
        QVERIFY(main);

        // "计划定制(&P)" for the first device of the list.
        int plansArrived = 0;
        connect(&ui.client->plans, &PlanSession::itemsArrived, this, [&] { ++plansArrived; });
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        const QString device = list->model()->index(0, 0).data().toString();
        // The menu enables its entries as it pops up.
        QMenu* menu = main->listPane()->menu();
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QTRY_VERIFY(menu->isVisible());
        QAction* planEntry = menu->findChild<QAction*>(QStringLiteral(u"计划定制(&P)"));
        QVERIFY(planEntry->isEnabled());
        menu->hide();
        planEntry->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->planWindow(), 10000);
        QWidget* plan = ui.windows->planWindow();
        QCOMPARE(find<QLineEdit>(plan, u"编辑框1")->text(), device);
        QTRY_COMPARE_WITH_TIMEOUT(plansArrived, 1, 10000);
        QCOMPARE(find<QTreeWidget>(plan, u"超表1")->topLevelItemCount(), 0);

        // Two recipients from the server's user list.
        QTest::mouseClick(find<QPushButton>(plan, u"按钮5"), Qt::LeftButton);
        auto* people = find<QListWidget>(plan, u"选表1");
        QTRY_VERIFY_WITH_TIMEOUT(people->count() > 0, 10000);
        QVERIFY(people->findItems(QStringLiteral("@all"), Qt::MatchExactly).isEmpty());
        for (const char* name : {"dept01", "unit01"}) {
            const auto found = people->findItems(QString::fromLatin1(name), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            found.first()->setCheckState(Qt::Checked);
        }
        screenshot(plan, QStringLiteral("plan-window-people"));
        QTest::mouseClick(find<QPushButton>(plan, u"按钮3"), Qt::LeftButton);
        QCOMPARE(find<QLineEdit>(plan, u"编辑框2")->text(), QStringLiteral("dept01|unit01"));

        // A "分" item for the minute after the server's current one (08:04).
        auto* type = find<QComboBox>(plan, u"组合框1");
        type->setCurrentIndex(0);
        emit type->activated(0);
        const int minute = 5;
        find<TimeSpinBox>(plan, u"编辑框3")->setText(QString::number(minute));
        find<QLineEdit>(plan, u"编辑框4")->setText(QStringLiteral(u"巡检锅炉水位"));
        QTest::mouseClick(find<QPushButton>(plan, u"按钮1"), Qt::LeftButton);
        // And a daily one at 09:05.
        type->setCurrentIndex(1);
        emit type->activated(1);
        find<TimeSpinBox>(plan, u"编辑框3")->setText(QStringLiteral("9"));
        find<TimeSpinBox>(plan, u"编辑框5")->setText(QStringLiteral("05"));
        find<QLineEdit>(plan, u"编辑框4")->setText(QStringLiteral(u"每日点检"));
        QTest::mouseClick(find<QPushButton>(plan, u"按钮1"), Qt::LeftButton);
        QCOMPARE(column(plan, 4), (QStringList{QString::number(minute), QStringLiteral("9/05")}));
        QVERIFY(qobject_cast<PlanWindow*>(plan)->changed());

        QTest::mouseClick(find<QPushButton>(plan, u"按钮2"), Qt::LeftButton);
        auto* status = find<PartStatusBar>(plan, u"状态条1");
        QTRY_COMPARE_WITH_TIMEOUT(status->partText(0), QStringLiteral(u"计划已保存:新增2项,修改0项,删除0项"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(plansArrived, 2, 10000);
        QCOMPARE(column(plan, 3), (QStringList{QStringLiteral(u"分"), QStringLiteral(u"时")}));
        const QStringList ids = column(plan, 0);
        QVERIFY(ids[0].toInt() > 0);
        QVERIFY(ids[1].toInt() > 0);
        QVERIFY(ids[0] != ids[1]);
        QCOMPARE(column(plan, 2), (QStringList{QStringLiteral("dept01|unit01"), QStringLiteral("dept01|unit01")}));
        QVERIFY(!qobject_cast<PlanWindow*>(plan)->changed());
        screenshot(plan, QStringLiteral("plan-window"));

        // 08:05 comes: the recipient is told once.
        const QByteArray hourly = gbk::encode(u"巡检锅炉水位");
        const QByteArray daily = gbk::encode(u"每日点检");
        QVERIFY(setServerTime(clockFile, QTime(8, 5, 10)));
        const auto notice = recipient.waitFor(u"提示");
        QVERIFY(notice);
        QVERIFY(notice->payload.startsWith("64"));
        QVERIFY(notice->payload.contains(gbk::encode(device)));
        QVERIFY(notice->payload.endsWith("\r\n" + hourly));

        // Mark the "分" item and save: the server deletes it and keeps the other.
        find<QTreeWidget>(plan, u"超表1")->topLevelItem(0)->setSelected(true);
        qobject_cast<PlanWindow*>(plan)->markRows();
        QCOMPARE(column(plan, 6), (QStringList{QStringLiteral(u"待删除"), QString()}));
        QTest::mouseClick(find<QPushButton>(plan, u"按钮2"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(status->partText(0), QStringLiteral(u"计划已保存:新增0项,修改1项,删除1项"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(plansArrived, 3, 10000);
        QCOMPARE(column(plan, 0), QStringList{ids[1]});

        // 09:05: the daily item fires, the deleted one does not. Both would be sent in the same
        // pass, the deleted one first, so the daily notice is the marker that the pass has run.
        QVERIFY(setServerTime(clockFile, QTime(9, 5, 10)));
        const auto later = recipient.waitFor(u"提示");
        QVERIFY(later);
        QVERIFY(later->payload.endsWith("\r\n" + daily));
        QVERIFY(recipient.sync());
        QVERIFY(!recipient.has(u"提示"));
    }
};

QTEST_MAIN(ClientPlanE2eTest)
#include "ClientPlanE2eTest.moc"
