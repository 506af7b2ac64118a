// The read-only offline mode with the real client and the real server: what a user saw online
// (the tree, a unit's list, an archive) is there after a restart of the client while the server
// is away, read-only and under the banner; the client is back online by itself when the server
// returns. Another account on the same computer reads none of it.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "ServerProcess.h"
#include "WindowShot.h"
#include "base/RunDirectory.h"
#include "offline/OfflineMode.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"
#include "ui/archive/ArchiveWindow.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

class ClientOfflineE2eTest : public QObject
{
    Q_OBJECT

    static QTreeWidgetItem* node(MainWindow* main, const QString& caption)
    {
        const auto found = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"))
                               ->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QListView* list(MainWindow* main) { return main->findChild<QListView*>(QStringLiteral(u"超表1")); }

    // Opens the first device of the list shown, through the list's menu.
    static bool openFirstDevice(ClientUi& ui)
    {
        MainWindow* main = ui.windows->main();
        list(main)->selectionModel()->select(list(main)->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"浏览(&O)"))->trigger();
        return QTest::qWaitFor([&] { return ui.windows->archive() && ui.windows->archive()->isVisible(); }, 10000);
    }

    // Presses the login button with `user` and `password` in the login window.
    static void pressLogin(ClientUi& ui, const QString& user, const QString& password)
    {
        ui.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_用户名"))->setText(user);
        ui.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_密码"))->setText(password);
        ui.login->login();
    }


private slots:
    void whatWasSeenOnlineIsReadOfflineAndTheClientComesBackByItself()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const quint16 port = server.port();
        QTemporaryDir computer; // the run directory both starts of the client share
        QByteArray deviceId;
        QString responsible;
        {
            ClientUi online(port, {}, computer.path());
            QVERIFY(online.windows->start({}));
            QTRY_VERIFY_WITH_TIMEOUT(online.client->session.connected(), 10000);
            QVERIFY(LogInAndOpenDemoUnit(online, QStringLiteral("admin01")));
            QVERIFY(openFirstDevice(online));
            deviceId = online.windows->archive()->archive().device.deviceId();
            responsible = online.windows->archive()->recordCell(13, 1);
            QVERIFY(!responsible.isEmpty());
        }
        server.stop();

        ClientUi ui(port, {}, computer.path());
        QVERIFY(ui.windows->start({}));
        pressLogin(ui, QStringLiteral("admin01"), QStringLiteral("korvane1"));
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->main(), 10000);
        MainWindow* main = ui.windows->main();
        QVERIFY(ui.client->session.offline());
        QVERIFY(!ui.client->session.loggedIn());
        QLabel* banner = main->offlineBanner();
        QVERIFY(banner->isVisible());
        QVERIFY2(banner->text().startsWith(QStringLiteral(u"离线：只读，数据截至 20")), qPrintable(banner->text()));
        // The banner is above the tree and the list, not over them.
        QVERIFY(banner->geometry().bottom() < list(main)->geometry().top());

        QTRY_VERIFY_WITH_TIMEOUT(node(main, QStringLiteral(u"锅炉车间")), 10000);
        main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"))->setCurrentItem(node(main, QStringLiteral(u"锅炉车间")));
        QTRY_COMPARE_WITH_TIMEOUT(list(main)->model()->rowCount(), 24, 10000);
        QVERIFY(SaveWindowShot(main, QStringLiteral("offline-main-window.png")));

        // The archive opened online opens from the cache, read-only: no save, no edit.
        QVERIFY(openFirstDevice(ui));
        ArchiveWindow* archive = ui.windows->archive();
        QCOMPARE(archive->archive().device.deviceId(), deviceId);
        QVERIFY(archive->archive().readOnly);
        QCOMPARE(archive->recordCell(13, 1), responsible);
        QVERIFY(!archive->findChild<QPushButton*>(QStringLiteral(u"按钮_保存"))->isVisible());
        auto* grid = archive->findChild<ArchiveGridView*>(QStringLiteral(u"高表1"));
        grid->setCurrentIndex(grid->model()->index(13, 1));
        grid->setFocus();
        QTest::keyClicks(grid, QStringLiteral("changed"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(archive->recordCell(13, 1), responsible);
        QVERIFY(!archive->hasUnsavedChanges());
        QVERIFY(!archive->saveArchive());
        QVERIFY(SaveWindowShot(archive, QStringLiteral("offline-archive.png")));

        // A unit whose list was never received says so and shows nothing.
        const qsizetype boxes = ui.prompter.shown().size();
        main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"))->setCurrentItem(node(main, QStringLiteral(u"空压站")));
        QTRY_COMPARE(ui.prompter.shown().size(), boxes + 1);
        QVERIFY(ui.prompter.shown().last().text.contains(QStringLiteral(u"离线")));
        QCOMPARE(list(main)->model()->rowCount(), 0);

        // The server returns: the client logs in by itself, the banner goes, the archive is
        // fetched again with the server's check and may be edited.
        QVERIFY2(server.restart(), qPrintable(server.error()));
        QCOMPARE(server.port(), port);
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.loggedIn(), 30000);
        QVERIFY(!ui.client->session.offline());
        QVERIFY(!banner->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!ui.windows->archive()->archive().readOnly, 10000);
        QVERIFY(ui.windows->archive()->findChild<QPushButton*>(QStringLiteral(u"按钮_保存"))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(node(main, QStringLiteral(u"锅炉车间")), 10000);
    }

    void anotherAccountOnTheSameComputerReadsNoneOfIt()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const quint16 port = server.port();
        QTemporaryDir computer;
        {
            ClientUi admin(port, {}, computer.path());
            QVERIFY(admin.windows->start({}));
            QTRY_VERIFY_WITH_TIMEOUT(admin.client->session.connected(), 10000);
            QVERIFY(LogInAndOpenDemoUnit(admin, QStringLiteral("admin01")));
        }
        {
            // The second account logs in here once, and opens no unit.
            ClientUi unit(port, {}, computer.path());
            QVERIFY(unit.windows->start({}));
            QTRY_VERIFY_WITH_TIMEOUT(unit.client->session.connected(), 10000);
            pressLogin(unit, QStringLiteral("unit01"), QStringLiteral("korvane1"));
            QTRY_VERIFY_WITH_TIMEOUT(unit.windows->main(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(node(unit.windows->main(), QStringLiteral(u"锅炉车间")), 10000);
        }
        server.stop();

        // The first account's list, copied into the second account's folder as well.
        const RunDirectory run(computer.path());
        const QString adminList = OfflineMode::UserFolder(run, "admin01") + QStringLiteral("/list-10001");
        QVERIFY(QFile::exists(adminList));
        QVERIFY(QFile::copy(adminList, OfflineMode::UserFolder(run, "unit01") + QStringLiteral("/list-10001")));

        ClientUi ui(port, {}, computer.path());
        QVERIFY(ui.windows->start({}));
        // A wrong password opens nothing.
        pressLogin(ui, QStringLiteral("unit01"), QStringLiteral("korvane2"));
        QTRY_VERIFY(!ui.prompter.shown().isEmpty());
        QVERIFY(ui.prompter.shown().last().text.contains(QStringLiteral(u"密码")));
        QVERIFY(!ui.windows->main());

        pressLogin(ui, QStringLiteral("unit01"), QStringLiteral("korvane1"));
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->main(), 10000);
        MainWindow* main = ui.windows->main();
        QVERIFY(ui.client->session.offline());
        QTRY_VERIFY_WITH_TIMEOUT(node(main, QStringLiteral(u"锅炉车间")), 10000);
        const qsizetype boxes = ui.prompter.shown().size();
        main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"))->setCurrentItem(node(main, QStringLiteral(u"锅炉车间")));
        QTRY_COMPARE(ui.prompter.shown().size(), boxes + 1);
        QCOMPARE(list(main)->model()->rowCount(), 0);
        QVERIFY(ui.client->session.deviceIndex().isEmpty());
    }
};

QTEST_MAIN(ClientOfflineE2eTest)
#include "ClientOfflineE2eTest.moc"
