// Archive versions with the real client and the real server: two clients save the same device
// one after the other, both saves are listed as versions, and restoring the first brings back
// what the first client saved, which the next open in a client downloads.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "ServerProcess.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"
#include "ui/archive/ArchiveWindow.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"

#include <QFile>
#include <QListView>
#include <QMenu>
#include <QPushButton>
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
};

QTEST_MAIN(ClientHistoryE2eTest)
#include "ClientHistoryE2eTest.moc"
