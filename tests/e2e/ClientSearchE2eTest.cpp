// The search over every unit with the real client and the real server: an administrator finds a
// device of another department and locates it in the tree and the list; a unit's user finds the
// devices of that unit alone; against a server without extensions the main window is as it was.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "ServerProcess.h"
#include "WindowShot.h"
#include "ui/browser/DeviceListModel.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"
#include "ui/browser/SearchWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

class ClientSearchE2eTest : public QObject
{
    Q_OBJECT

    static QPushButton* allButton(MainWindow* main)
    {
        return main->findChild<QPushButton*>(QStringLiteral(u"全部单位查找"));
    }

    // Starts the client, logs in as `user`, waits for the search to be offered, opens the search
    // window with its button and searches for `text`; returns the window once the answer is in.
    static SearchWindow* search(ClientUi& ui, const QString& user, const QString& text)
    {
        if (!ui.windows->start({}) || !QTest::qWaitFor([&] { return ui.client->session.connected(); }, 10000))
            return nullptr;
        MainWindow* main = LogInAndOpenDemoUnit(ui, user);
        if (!main || !QTest::qWaitFor([&] { return allButton(main)->isVisible(); }, 10000))
            return nullptr;
        QTest::mouseClick(allButton(main), Qt::LeftButton);
        SearchWindow* window = main->searchWindow();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return find(window, text) ? window : nullptr;
    }

    static bool find(SearchWindow* window, const QString& text)
    {
        window->textBox()->clear();
        QTest::keyClicks(window->textBox(), text);
        QTest::keyClick(window->textBox(), Qt::Key_Return);
        return QTest::qWaitFor([&] { return window->statusText() != QStringLiteral(u"正在查找…"); }, 10000);
    }


private slots:
    void anAdministratorLocatesADeviceOfAnotherDepartment()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi ui(server.port());
        SearchWindow* window = search(ui, QStringLiteral("admin01"), QStringLiteral("sb30002-05"));
        QVERIFY(window);
        QCOMPARE(window->statusText(), QStringLiteral(u"共找到 1 台设备"));
        QTreeWidget* hits = window->hitList();
        QCOMPARE(hits->topLevelItemCount(), 1);
        QCOMPARE(hits->topLevelItem(0)->text(0), QStringLiteral("SB30002-05"));
        QCOMPARE(hits->topLevelItem(0)->text(2), QStringLiteral(u"五车间"));
        QCOMPARE(hits->topLevelItem(0)->text(3), QStringLiteral(u"生产二部"));
        QVERIFY(SaveWindowShot(window, QStringLiteral("search-window.png")));

        // Enter on the hit: 五车间 becomes the tree's node and the device the list's choice.
        MainWindow* main = ui.windows->main();
        hits->setFocus();
        QTest::keyClick(hits, Qt::Key_Return);
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        QTRY_COMPARE_WITH_TIMEOUT(tree->currentItem()->text(0), QStringLiteral(u"五车间"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(main->listPane()->currentRow() >= 0, 10000);
        const DeviceListModel* model = main->listPane()->model();
        QCOMPARE(model->rowCount(), 24);
        QCOMPARE(model->entry(main->listPane()->currentRow()).deviceNumber(), QByteArray("SB30002-05"));
        QVERIFY(SaveWindowShot(main, QStringLiteral("search-located.png")));

        // Every device of the demo, a page at a time: 13 units of 24 devices.
        QVERIFY(find(window, QStringLiteral("SB")));
        QCOMPARE(window->statusText(), QStringLiteral(u"共找到 312 台设备"));
        QCOMPARE(hits->topLevelItemCount(), 100);
        QCOMPARE(hits->topLevelItem(0)->text(0), QStringLiteral("SB10001-01"));
        QPushButton* next = nullptr;
        for (auto* b : window->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral(u"下一页(&N)"))
                next = b;
        for (int page = 1; page <= 3; ++page) {
            QVERIFY(next->isEnabled());
            QTest::mouseClick(next, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(window->page().offset, page * 100, 10000);
        }
        QCOMPARE(hits->topLevelItemCount(), 12);
        QCOMPARE(hits->topLevelItem(11)->text(0), QStringLiteral("SB50002-24"));
        QVERIFY(!next->isEnabled());
    }

    void aUnitsUserFindsOnlyTheDevicesOfItsUnit()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi ui(server.port());
        SearchWindow* window = search(ui, QStringLiteral("unit01"), QStringLiteral("SB"));
        QVERIFY(window);
        QCOMPARE(window->statusText(), QStringLiteral(u"共找到 24 台设备"));
        for (int row = 0; row < window->hitList()->topLevelItemCount(); ++row)
            QCOMPARE(window->hitList()->topLevelItem(row)->text(2), QStringLiteral(u"锅炉车间"));
        // A device of another unit, by its exact number: not found, not even counted.
        QVERIFY(find(window, QStringLiteral("SB30002-05")));
        QCOMPARE(window->statusText(), QStringLiteral(u"没有找到设备"));
        QCOMPARE(window->page().found, 0);
    }

    void aServerWithoutExtensionsKeepsTheMainWindowAsItWas()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start({QStringLiteral("--extensions"), QStringLiteral("no")}), qPrintable(server.error()));
        ClientUi ui(server.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);
        MainWindow* main = LogInAndOpenDemoUnit(ui, QStringLiteral("admin01"));
        QVERIFY(main);
        QVERIFY(!ui.client->search.available());
        QVERIFY(!allButton(main)->isVisible());
        QVERIFY(!main->findChild<QAction*>(QStringLiteral(u"在全部单位中查找(&F)..."))->isEnabled());
        main->openSearchWindow();
        QVERIFY(!main->searchWindow());
        QCOMPARE(ui.client->search.find("SB", 0), 0);
        // The list's own search narrows the unit's list as before.
        main->findChild<QLineEdit*>(QStringLiteral(u"编辑框1"))->setText(QStringLiteral("SB10001-0"));
        QTest::mouseClick(main->findChild<QPushButton*>(QStringLiteral(u"按钮1")), Qt::LeftButton);
        QTRY_COMPARE(main->findChild<QListView*>(QStringLiteral(u"超表1"))->model()->rowCount(), 9);
    }
};

QTEST_MAIN(ClientSearchE2eTest)
#include "ClientSearchE2eTest.moc"
