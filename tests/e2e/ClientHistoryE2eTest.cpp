// Archive versions with the real client and the real server: two clients save the same device
// one after the other, both saves are listed as versions, and restoring the first brings back
// what the first client saved, which the next open in a client downloads. The client's history
// window lists the versions, shows what changed cell by cell and restores; it is refused to users
// of other units, read-only for the auditor, and absent against a server without extensions.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "ServerProcess.h"
#include "WindowShot.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"
#include "ui/archive/ArchiveWindow.h"
#include "ui/archive/HistoryWindow.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"

#include <QFile>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

class ClientHistoryE2eTest : public QObject
{
    Q_OBJECT

    static ArchiveGridModel* record(ArchiveWindow* window)
    {
        auto* view = window->findChild<ArchiveGridView*>(QStringLiteral(u"高表1"));
        return view ? view->gridModel() : nullptr;
    }
    static QString responsible(ClientUi& ui)
    {
        ArchiveWindow* window = ui.windows->archive();
        return window ? record(window)->index(13, 1).data().toString() : QString();
    }

    // Starts the client, logs in as `user` and opens the first device of the demo unit.
    static bool openFirstDevice(ClientUi& ui, const QString& user)
    {
        if (!ui.windows->start({}) || !QTest::qWaitFor([&] { return ui.client->session.connected(); }, 10000))
            return false;
        MainWindow* main = LogInAndOpenDemoUnit(ui, user);
        if (!main)
            return false;
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"浏览(&O)"))->trigger();
        return QTest::qWaitFor([&] { return ui.windows->archive() && ui.windows->archive()->isVisible(); }, 10000);
    }

    // Writes `person` as the person responsible and saves; returns once the server has answered.
    static bool saveResponsible(ClientUi& ui, const QString& person)
    {
        ArchiveWindow* window = ui.windows->archive();
        if (!record(window)->setData(record(window)->index(13, 1), person))
            return false;
        const qsizetype before = ui.prompter.shown().size();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral(u"按钮_保存")), Qt::LeftButton);
        return QTest::qWaitFor([&] { return ui.prompter.shown().size() > before; }, 10000)
               && ui.prompter.shown().last().text == QStringLiteral(u"档案保存成功")
               && QTest::qWaitFor([&] { return ui.client->archives.pendingUploads().isEmpty(); }, 10000);
    }

    // The rows of "device history": version number and user, oldest first.
    static QList<std::pair<int, QString>> versions(const e2e::ServerProcess& server, const QString& number)
    {
        const auto result = server.admin({QStringLiteral("device"), QStringLiteral("history"), number});
        QList<std::pair<int, QString>> rows;
        for (const QString& line : result.out.split(u'\n')) {
            const QStringList cells = line.split(u'\t');
            bool ok = false;
            const int version = cells.value(0).toInt(&ok);
            if (ok && cells.size() >= 6)
                rows.append({version, cells[2]});
        }
        return rows;
    }

private slots:
    void twoSavesAreVersionsAndRestoringTheFirstReachesTheClients()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi first(server.port());
        ClientUi second(server.port());
        QVERIFY(openFirstDevice(first, QStringLiteral("admin01")));
        QVERIFY(openFirstDevice(second, QStringLiteral("unit01")));
        const QByteArray deviceId = first.windows->archive()->archive().device.deviceId();
        QCOMPARE(second.windows->archive()->archive().device.deviceId(), deviceId);
        const QString number = QString::fromLatin1(first.windows->archive()->archive().device.deviceNumber());

        QVERIFY(saveResponsible(first, QStringLiteral(u"第一位保存人")));
        // The second client opens the device again (it downloads the first client's save) and
        // saves its own change over it.
        second.windows->browseDevice(IndexedDevice(second, deviceId));
        QTRY_COMPARE_WITH_TIMEOUT(responsible(second), QStringLiteral(u"第一位保存人"), 10000);
        QVERIFY(saveResponsible(second, QStringLiteral(u"第二位保存人")));

        const QList<std::pair<int, QString>> listed = versions(server, number);
        QCOMPARE(listed.size(), 3); // the demo's archive, then the two saves
        QCOMPARE(listed[1].second, QStringLiteral("admin01"));
        QCOMPARE(listed[2].second, QStringLiteral("unit01"));

        const auto restore = server.admin(
            {QStringLiteral("device"), QStringLiteral("restore"), number, QString::number(listed[1].first)});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
        QCOMPARE(versions(server, number).size(), 4);

        // The next open in the second client downloads the restored archive.
        second.windows->browseDevice(IndexedDevice(second, deviceId));
        QTRY_COMPARE_WITH_TIMEOUT(responsible(second), QStringLiteral(u"第一位保存人"), 10000);
        QFile cache(second.windows->archive()->archive().cachePath);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        const QByteArray cached = cache.readAll();
        QVERIFY(cached.contains(gbk::encode(u"第一位保存人")));
        QVERIFY(!cached.contains(gbk::encode(u"第二位保存人")));
    }

    void theHistoryWindowShowsTheChangedCellAndRestores()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi ui(server.port());
        QVERIFY(openFirstDevice(ui, QStringLiteral("admin01")));
        QVERIFY(ui.client->history.available());
        const QString original = responsible(ui);
        QVERIFY(saveResponsible(ui, QStringLiteral(u"第一位保存人")));

        auto* historyButton = ui.windows->archive()->findChild<QPushButton*>(QStringLiteral(u"按钮_历史"));
        QVERIFY(historyButton->isVisible());
        QTest::mouseClick(historyButton, Qt::LeftButton);
        HistoryWindow* window = ui.windows->historyWindow();
        QVERIFY(window);
        auto* versions = window->findChild<QTreeWidget*>(QStringLiteral(u"版本列表"));
        auto* differences = window->findChild<QTreeWidget*>(QStringLiteral(u"差异列表"));
        QTRY_COMPARE_WITH_TIMEOUT(versions->topLevelItemCount(), 2, 10000);
        QCOMPARE(versions->topLevelItem(0)->text(2), QStringLiteral("admin01"));
        // The newest version is chosen and compared with the one before: one cell changed.
        QCOMPARE(window->compared(), std::make_pair(1, 2));
        QTRY_COMPARE_WITH_TIMEOUT(differences->topLevelItemCount(), 1, 10000);
        const QTreeWidgetItem* changed = differences->topLevelItem(0);
        QCOMPARE(changed->text(0), QStringLiteral(u"设备档案"));
        QCOMPARE(changed->text(1), QStringLiteral("14"));
        QCOMPARE(changed->text(3), original);
        QCOMPARE(changed->text(4), QStringLiteral(u"第一位保存人"));
        // With KORVANE_SHOT_DIR set (under a real display), the README's picture of the window.
        QVERIFY(SaveWindowShot(window, QStringLiteral("history-window.png")));

        // Restoring the first version: a new version, and the editor shows it.
        versions->clearSelection();
        versions->topLevelItem(1)->setSelected(true);
        QCOMPARE(window->compared(), std::make_pair(0, 1));
        ui.prompter.script({box::kAnswerYes});
        window->restoreChosen();
        QTRY_COMPARE_WITH_TIMEOUT(versions->topLevelItemCount(), 3, 10000);
        QCOMPARE(versions->topLevelItem(0)->text(4), QStringLiteral(u"当前版本，恢复自版本 1"));
        QTRY_COMPARE_WITH_TIMEOUT(responsible(ui), original, 10000);
        const QString number = QString::fromLatin1(ui.windows->archive()->archive().device.deviceNumber());
        QCOMPARE(ClientHistoryE2eTest::versions(server, number).size(), 3);
    }

    void usersOfOtherUnitsAreRefusedAndTheAuditorOnlyReads()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        QCOMPARE(server.admin({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("unit21"),
                               QStringLiteral("korvane1"), QStringLiteral(u"二车间设备员"), QStringLiteral("20001")})
                     .exitCode,
                 0);
        ClientUi auditor(server.port());
        QVERIFY(openFirstDevice(auditor, QStringLiteral("audit01")));
        const QByteArray deviceId = auditor.windows->archive()->archive().device.deviceId();
        QTest::mouseClick(auditor.windows->archive()->findChild<QPushButton*>(QStringLiteral(u"按钮_历史")),
                          Qt::LeftButton);
        HistoryWindow* window = auditor.windows->historyWindow();
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(window->findChild<QTreeWidget*>(QStringLiteral(u"版本列表"))->topLevelItemCount(), 1,
                                  10000);
        const auto restoreButton = [](HistoryWindow* w) {
            for (auto* button : w->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral(u"恢复此版本(&R)"))
                    return button;
            return static_cast<QPushButton*>(nullptr);
        };
        QVERIFY(restoreButton(window));
        QVERIFY(!restoreButton(window)->isVisibleTo(window));
        // Asked all the same, the server refuses the auditor's restore.
        QSignalSpy auditorRestore(&auditor.client->history, &ArchiveHistory::restoreDone);
        auditor.client->history.requestRestore(deviceId, 1);
        QTRY_COMPARE_WITH_TIMEOUT(auditorRestore.size(), 1, 10000);
        QCOMPARE(auditorRestore.first().at(2).value<ArchiveHistory::Status>(), ArchiveHistory::Status::Refused);

        // A user of a unit in another department may not even list the versions.
        ClientUi other(server.port());
        QVERIFY(other.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(other.client->session.connected(), 10000);
        other.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_用户名"))->setText(QStringLiteral("unit21"));
        other.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_密码"))->setText(QStringLiteral("korvane1"));
        other.login->login();
        QTRY_VERIFY_WITH_TIMEOUT(other.client->history.available(), 10000);
        QSignalSpy listed(&other.client->history, &ArchiveHistory::versionsArrived);
        QSignalSpy fetched(&other.client->history, &ArchiveHistory::versionArrived);
        other.client->history.requestVersions(deviceId);
        other.client->history.requestVersion(deviceId, 1);
        QTRY_COMPARE_WITH_TIMEOUT(fetched.size(), 1, 10000);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().at(1).value<ArchiveHistory::Status>(), ArchiveHistory::Status::Refused);
        QVERIFY(listed.first().at(2).value<QList<ArchiveVersionEntry>>().isEmpty());
        QCOMPARE(fetched.first().at(2).value<ArchiveHistory::Status>(), ArchiveHistory::Status::Refused);
        QVERIFY(fetched.first().at(3).toByteArray().isEmpty());
    }

    void aServerWithoutExtensionsShowsNoHistoryAndSavesAsBefore()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start({QStringLiteral("--extensions"), QStringLiteral("no")}), qPrintable(server.error()));
        ClientUi ui(server.port());
        QVERIFY(openFirstDevice(ui, QStringLiteral("admin01")));
        QVERIFY(!ui.client->history.available());
        QVERIFY(ui.client->session.serverExtensions().isEmpty());
        QVERIFY(!ui.windows->archive()->findChild<QPushButton*>(QStringLiteral(u"按钮_历史"))->isVisible());
        QVERIFY(saveResponsible(ui, QStringLiteral(u"第一位保存人")));
        const QString number = QString::fromLatin1(ui.windows->archive()->archive().device.deviceNumber());
        QCOMPARE(versions(server, number).size(), 2);
    }
};

QTEST_MAIN(ClientHistoryE2eTest)
#include "ClientHistoryE2eTest.moc"
