// The real client against the real server: open a demo device (download), edit and save it
// (upload), and open it again.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "Flows.h"
#include "ServerProcess.h"
#include "TestClient.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"
#include "ui/archive/ArchiveWindow.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

class ClientArchiveE2eTest : public QObject
{
    Q_OBJECT

    static ArchiveGridModel* grid(QWidget* window, int n)
    {
        auto* view = window->findChild<ArchiveGridView*>(QStringLiteral(u"高表") + QString::number(n));
        return view ? view->gridModel() : nullptr;
    }
    static QString cell(QWidget* window, int n, int row, int column)
    {
        return grid(window, n)->index(row, column).data().toString();
    }
    static QByteArray servedArchive(quint16 port, const DeviceEntry& device)
    {
        return e2e::ServedArchive(port, device.deviceId().toLongLong(), device.deviceNumber());
    }
    // Logs in as admin01, shows the demo unit and opens its device in list row `row`; the main
    // window in `main`. False when a step did not come.
    static bool openRow(ClientUi& ui, int row, MainWindow** main)
    {
        if (!ui.windows->start({}) || !QTest::qWaitFor([&] { return ui.client->session.connected(); }, 10000))
            return false;
        *main = LogInAndOpenDemoUnit(ui);
        if (!*main)
            return false;
        auto* list = (*main)->findChild<QListView*>(QStringLiteral(u"超表1"));
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
        (*main)->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"浏览(&O)"))->trigger();
        return QTest::qWaitFor([&] { return ui.windows->archive() && ui.windows->archive()->isVisible(); }, 10000);
    }
    // Whether the cache file holds the three columns the client appends when it saves.
    static bool hasAppendedColumns(const QString& cachePath)
    {
        QFile f(cachePath);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(gbk::encode(u"部件数量"));
    }

private slots:
    void editSaveAndReopenADevice()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi ui(server.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);
        ui.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_用户名"))->setText(QStringLiteral("admin01"));
        ui.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_密码"))->setText(QStringLiteral("korvane1"));
        ui.login->login();
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->main(), 10000);
        MainWindow* main = ui.windows->main();
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !tree->findItems(QStringLiteral(u"锅炉车间"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty(), 10000);
        tree->setCurrentItem(
            tree->findItems(QStringLiteral(u"锅炉车间"), Qt::MatchExactly | Qt::MatchRecursive).first());
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0, 10000);

        // Open the first device: not cached yet, so it is downloaded.
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"浏览(&O)"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->archive() && ui.windows->archive()->isVisible(), 10000);
        auto* archive = ui.windows->archive();
        const QString cachePath = ui.windows->archive()->archive().cachePath;
        QVERIFY(QFileInfo(cachePath).isFile());
        const int recordRows = grid(archive, 1)->rowCount();
        QVERIFY(recordRows >= 14);
        const int changeRows = grid(archive, 3)->rowCount();
        const QByteArray deviceId = ui.windows->archive()->archive().device.deviceId();
        QCOMPARE(cell(archive, 1, 0, 1), gbk::decode(ui.windows->archive()->archive().device.deviceName()));

        // Edit a cell, append a change record, change the counts and the view password, save.
        QVERIFY(grid(archive, 1)->setData(grid(archive, 1)->index(13, 1), QStringLiteral(u"李工")));
        archive->findChild<QMenu*>(QStringLiteral(u"右键高表3"))
            ->findChild<QAction*>(QStringLiteral(u"插入行(&E)"))
            ->trigger();
        QCOMPARE(grid(archive, 3)->rowCount(), changeRows + 1);
        QVERIFY(grid(archive, 3)->setData(grid(archive, 3)->index(changeRows, 2), QStringLiteral(u"更换轴承")));
        archive->findChild<QLineEdit*>(QStringLiteral(u"编辑框1"))->setText(QStringLiteral("7"));
        archive->findChild<QLineEdit*>(QStringLiteral(u"编辑框2"))->setText(QStringLiteral("9"));
        archive->findChild<QLineEdit*>(QStringLiteral(u"编辑框3"))->setText(QStringLiteral("secret"));
        const qsizetype noticesBefore = ui.prompter.shown().size();
        QTest::mouseClick(archive->findChild<QPushButton*>(QStringLiteral(u"按钮_保存")), Qt::LeftButton);
        // The server pulls the file, checks it, tells the user and sends "设取".
        QTRY_VERIFY_WITH_TIMEOUT(ui.prompter.shown().size() > noticesBefore, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->archives.pendingUploads().isEmpty(), 10000);
        QVERIFY(hasAppendedColumns(cachePath));

        // Reopen: the server keeps the archive without the appended columns, so it differs from
        // the saved cache and comes down again.
        ui.windows->browseDevice(IndexedDevice(ui, deviceId));
        QTRY_VERIFY_WITH_TIMEOUT(!hasAppendedColumns(cachePath), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(grid(archive, 1)->rowCount(), recordRows, 10000); // the record has not grown
        QCOMPARE(cell(archive, 1, 13, 1), QStringLiteral(u"李工"));
        QCOMPARE(grid(archive, 3)->rowCount(), changeRows + 1);
        QCOMPARE(cell(archive, 3, changeRows, 2), QStringLiteral(u"更换轴承"));
        const qsizetype entry = ui.client->session.deviceIndex().findById(deviceId);
        QCOMPARE(ui.client->session.deviceIndex().field(entry, DeviceField::ComponentsShown), QByteArrayView("7"));
        QCOMPARE(ui.client->session.deviceIndex().field(entry, DeviceField::ChangesShown), QByteArrayView("9"));

        // The index of the unit, asked again, carries the new counts from the server too.
        main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"刷新(&E)"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0, 10000);
        const qsizetype fresh = ui.client->session.deviceIndex().findById(deviceId);
        QCOMPARE(ui.client->session.deviceIndex().field(fresh, DeviceField::ComponentsShown), QByteArrayView("7"));
        QCOMPARE(ui.client->session.deviceIndex().field(fresh, DeviceField::ChangesShown), QByteArrayView("9"));

        // A second open without changes needs no download: the cache file is not replaced.
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        {
            QFile f(cachePath);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        archive->hide();
        ui.windows->browseDevice(IndexedDevice(ui, deviceId));
        QTRY_VERIFY_WITH_TIMEOUT(archive->isVisible(), 10000);
        QCOMPARE(QFileInfo(cachePath).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QCOMPARE(cell(archive, 1, 13, 1), QStringLiteral(u"李工"));
    }

    // Edits saved while the server is down are not lost: the save says they were not uploaded
    // and keeps the window changed, and the download after the reconnect keeps them aside.
    void unsentSaveIsKeptAsideAfterAnOutage()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi ui(server.port());
        MainWindow* main = nullptr;
        QVERIFY(openRow(ui, 0, &main));
        ArchiveWindow* archive = ui.windows->archive();
        const QString serverValue = cell(archive, 1, 13, 1);
        const QByteArray deviceId = ui.windows->archive()->archive().device.deviceId();
        const QString cachePath = ui.windows->archive()->archive().cachePath;
        QVERIFY(grid(archive, 1)->setData(grid(archive, 1)->index(13, 1), QStringLiteral(u"断线时的修改")));

        QVERIFY(server.stop() >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!ui.client->session.connected(), 10000);
        QVERIFY(archive->isVisible());
        ui.prompter.clear();
        QTest::mouseClick(archive->findChild<QPushButton*>(QStringLiteral(u"按钮_保存")), Qt::LeftButton);
        QCOMPARE(ui.prompter.shown().size(), 1);
        QVERIFY(ui.prompter.shown()[0].text.startsWith(QStringLiteral(u"与服务器未连接,修改未上传")));
        QVERIFY2(archive->archiveModified(), "closing must still ask");
        QFile cache(cachePath);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QVERIFY(cache.readAll().contains(gbk::encode(u"断线时的修改")));
        cache.close();

        QVERIFY2(server.restart(), qPrintable(server.error()));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 20000);
        main = LogInAndOpenDemoUnit(ui);
        QVERIFY(main);
        ui.prompter.clear();
        // The window still holds the unsent edits: opening the device again asks first; "否"
        // drops them from the window (the cache file keeps them, marked unsent).
        ui.prompter.script({box::kAnswerNo});
        ui.windows->browseDevice(IndexedDevice(ui, deviceId));
        QTRY_COMPARE_WITH_TIMEOUT(cell(archive, 1, 13, 1), serverValue, 10000);
        const QStringList kept = QFileInfo(cachePath).dir().entryList(
            {QString::fromLatin1(deviceId) + QStringLiteral(".unsent-*.h")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile aside(QFileInfo(cachePath).dir().filePath(kept[0]));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QVERIFY(aside.readAll().contains(gbk::encode(u"断线时的修改")));
        QCOMPARE(ui.prompter.shown().size(), 2);
        QCOMPARE(ui.prompter.shown()[0].text, QStringLiteral(u"保存修改?"));
        QVERIFY(ui.prompter.shown()[1].text.contains(QDir::toNativeSeparators(aside.fileName())));
    }

    // The editor shows device A; device B is opened from the list and, before its answer comes,
    // A's window is edited and saved. The save goes to A and only to A: the server then holds
    // the edit under A, and B's archive is as it was.
    void aSaveAfterAnotherDeviceWasOpenedLandsInTheDeviceShown()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi ui(server.port());
        MainWindow* main = nullptr;
        QVERIFY(openRow(ui, 0, &main));
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        ArchiveWindow* archive = ui.windows->archive();
        const DeviceEntry a = archive->archive().device;
        const DeviceEntry b = ui.client->session.deviceIndex().entry(1);
        QVERIFY(a.deviceId() != b.deviceId());
        const QByteArray bBefore = servedArchive(server.port(), b);
        QVERIFY(bBefore.startsWith(g(u"设备名称")));

        // B is asked for; in the same turn of the event loop (its answer cannot have come yet) the
        // user edits A's window and saves it.
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"浏览(&O)"))->trigger();
        QVERIFY(grid(archive, 1)->setData(grid(archive, 1)->index(13, 1), QStringLiteral(u"只属于A的修改")));
        const qsizetype noticesBefore = ui.prompter.shown().size();
        QTest::mouseClick(archive->findChild<QPushButton*>(QStringLiteral(u"按钮_保存")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ui.prompter.shown().size() > noticesBefore, 10000);
        QCOMPARE(ui.prompter.shown().last().text, QStringLiteral(u"档案保存成功"));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->archives.pendingUploads().isEmpty(), 10000);

        QVERIFY(servedArchive(server.port(), a).contains(gbk::encode(u"只属于A的修改")));
        QCOMPARE(servedArchive(server.port(), b), bBefore);
        // B's own answer came meanwhile: the window now shows B, from B's file.
        QTRY_COMPARE_WITH_TIMEOUT(archive->archive().device.deviceId(), b.deviceId(), 10000);
        QVERIFY(cell(archive, 1, 13, 1) != QStringLiteral(u"只属于A的修改"));
    }
};

QTEST_MAIN(ClientArchiveE2eTest)
#include "ClientArchiveE2eTest.moc"
