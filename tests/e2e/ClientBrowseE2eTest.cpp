// The real client's tree and device list against the real server's demo organization.
#include "ClientUiFixture.h"
#include "ServerProcess.h"
#include "ui/browser/MainWindow.h"
#include "widgets/PartStatusBar.h"
#include "wire/MessageCodes.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

class ClientBrowseE2eTest : public QObject
{
    Q_OBJECT

private slots:
    void departmentHeadBrowsesItsUnitsAndSearches()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi ui(server.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);
        ui.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_用户名"))->setText(QStringLiteral("dept01"));
        ui.login->findChild<QLineEdit*>(QStringLiteral(u"编辑框_密码"))->setText(QStringLiteral("korvane1"));
        ui.login->login();
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->main(), 10000);
        MainWindow* main = ui.windows->main();
        QCOMPARE(ui.client->session.user().permissionLevel, 10000);

        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        auto node = [&](const QString& caption) -> QTreeWidgetItem* {
            const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? nullptr : found.first();
        };
        QTRY_VERIFY_WITH_TIMEOUT(node(QStringLiteral(u"成品库")), 10000);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 5);

        // An allowed unit: its devices are listed.
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        tree->setCurrentItem(node(QStringLiteral(u"锅炉车间")));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount() > 0, 10000);
        const int devices = list->model()->rowCount();
        QCOMPARE(ui.client->session.deviceIndex().size(), devices);
        auto* bar = main->findChild<PartStatusBar*>(QStringLiteral(u"状态条1"));
        QCOMPARE(bar->partText(0), QStringLiteral(u"索引数据共： %1 个").arg(devices));

        // Search: a number prefix in lower case.
        const QString first = list->model()->index(0, 0).data().toString();
        main->findChild<QLineEdit*>(QStringLiteral(u"编辑框1"))->setText(first.left(first.size() - 1).toLower());
        QTest::mouseClick(main->findChild<QPushButton*>(QStringLiteral(u"按钮1")), Qt::LeftButton);
        QVERIFY(list->model()->rowCount() >= 1);
        QVERIFY(list->model()->rowCount() < devices);
        QCOMPARE(list->model()->index(0, 0).data().toString(), first);

        // A unit of another department: refused by the client, nothing asked of the server.
        const qsizetype shownBefore = ui.prompter.shown().size();
        tree->setCurrentItem(node(QStringLiteral(u"理化室")));
        QCOMPARE(ui.prompter.shown().size(), shownBefore + 1);
        QCOMPARE(ui.prompter.shown().last().text, QStringLiteral(u"浏览权限等级不够,请联系管理员"));
        QCOMPARE(list->model()->rowCount(), 0);
        // A version check asked now is answered after anything the server would have said to a
        // request: its box comes next, with no refusal notice from the server before it.
        ui.client->versionCheck.checkNow();
        QTRY_COMPARE_WITH_TIMEOUT(ui.prompter.shown().size(), shownBefore + 2, 10000);
        QCOMPARE(ui.prompter.shown().last().text, QStringLiteral(u"提示：当前版本为最新版本"));
        QCOMPARE(ui.client->session.deviceIndex().size(), devices); // the last index stays
    }
};

QTEST_MAIN(ClientBrowseE2eTest)
#include "ClientBrowseE2eTest.moc"
