// The tree and the device list of the main window, fed by a scripted server.
#include "ClientUiFixture.h"
#include "base/ConfigFile.h"
#include "ui/browser/DeviceListModel.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"
#include "ui/browser/OrgTreePane.h"
#include "widgets/PartStatusBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

namespace {

// Builds the 设名 reply the tests send: four rows of seven tab-separated fields, each ended by CRLF,
// with names GBK-encoded through g. By default the list shows the third field, so row 104, whose
// name and number are both empty, shows an empty caption.
QByteArray indexText()
{
    QByteArray text;
    const QList<QList<QByteArray>> rows = {{"101", g(u"离心泵"), "AB-100", "3", "5", "", "p1"},
                                           {"102", g(u"离心风机"), "ab-200", "3", "5", "", "p2"},
                                           {"103", g(u"空压机"), "CD-300", "3", "5", "", "p3"},
                                           {"104", "", "", "3", "5", "", "p4"}};
    for (const auto& row : rows)
        text += row.join('\t') + "\r\n";
    return text;
}

// Builds the 树名 reply. As the tree asserts read it, [#0#] joins a name to its id, [#1#] opens a
// department's units, [#2#] separates units and [&0&] separates departments. That gives two
// departments, the first with two units and the second with one.
const QByteArray kTree =
    g(u"生产部[#0#]10000[#1#]一车间[#0#]10001[#2#]二车间[#0#]10002[&0&]质检部[#0#]20000[#1#]化验室[#0#]20001");

} // namespace

// Each test logs in through its own scripted server and answers the client's requests by hand. It
// then checks the widgets, found by their object names, against the requests the server has
// recorded.
class DeviceBrowserTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<ClientUi> m_ui;
    MainWindow* m_main = nullptr;
    // These three lists are filled by the lambdas that logIn connects, and init clears them before
    // each test.
    QList<QByteArray> m_browsed;          // the ids of the devices the list asked to open
    QList<QList<QByteArray>> m_labelRuns; // the ids of each label run asked for
    QList<QByteArray> m_planTexts;        // the device texts of each plan editor asked for

    // The widget getters search the main window by object name on each call, so they always see
    // the current widgets.
    QTreeWidget* tree() { return m_main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1")); }
    QListView* list() { return m_main->findChild<QListView*>(QStringLiteral(u"超表1")); }
    QLineEdit* searchBox() { return m_main->findChild<QLineEdit*>(QStringLiteral(u"编辑框1")); }
    QPushButton* searchButton() { return m_main->findChild<QPushButton*>(QStringLiteral(u"按钮1")); }
    // Part 0 of the status bar holds the device count text that the tests compare.
    QString count() { return m_main->findChild<PartStatusBar*>(QStringLiteral(u"状态条1"))->partText(0); }
    // Returns the display text of column 0 for each row, in model order. After a search it holds
    // only the matching rows.
    QStringList captions()
    {
        QStringList out;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            out.append(list()->model()->index(r, 0).data().toString());
        return out;
    }
    // Searches every level of the tree for an exact caption. Returns the first match, or null
    // while the tree is still empty. The captions in kTree are unique, so the first match is the
    // only one.
    QTreeWidgetItem* node(const QString& caption)
    {
        const auto found = tree()->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Counts the 设名 requests the server has received so far. Tests compare this count before and
    // after an action to tell whether choosing a node sent a request.
    int indexRequests() { return int(m_server->withCode(g(u"设名")).size()); }

    // The level is handed to the login, and the browse rules depend on it. The pane's signals are
    // connected before the tree arrives, so no request is missed. Then the single 树名 request is
    // answered with kTree.
    void logIn(int level)
    {
        m_main = LogInThroughScriptedServer(*m_ui, *m_server, level);
        QVERIFY(m_main);
        DeviceListPane* pane = m_main->listPane();
        connect(pane, &DeviceListPane::browseRequested, this,
                [this](const DeviceEntry& device) { m_browsed.append(device.deviceId()); });
        connect(pane, &DeviceListPane::labelsRequested, this, [this](const QList<DeviceEntry>& devices) {
            QList<QByteArray> ids;
            for (const DeviceEntry& device : devices)
                ids.append(device.deviceId());
            m_labelRuns.append(ids);
        });
        connect(pane, &DeviceListPane::plansRequested, this,
                [this](const DeviceEntry&, const QByteArray& text) { m_planTexts.append(text); });
        QTRY_COMPARE(m_server->withCode(g(u"树名")).size(), 1);
        m_server->reply(g(u"树名"), kTree);
        // 化验室 is the last node in kTree, so once it appears the whole reply has been built.
        QTRY_VERIFY(node(QStringLiteral(u"化验室")));
    }

    // The count is taken first so that a second call in the same test still waits for exactly one
    // new 设名. The reply always has the four rows of indexText.
    void openUnit(const QString& caption)
    {
        const int before = indexRequests();
        tree()->setCurrentItem(node(caption));
        QTRY_COMPARE(indexRequests(), before + 1);
        m_server->reply(g(u"设名"), indexText());
        QTRY_COMPARE(list()->model()->rowCount(), 4);
    }

private slots:
    // Builds a fresh server and client for each test function and each data row. The server comes
    // first because ClientUi needs its port.
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
        m_browsed.clear();
        m_labelRuns.clear();
        m_planTexts.clear();
    }
    // Tears down in the reverse order of init, so the client and its windows go while the server
    // still exists.
    void cleanup()
    {
        m_ui.reset();
        m_server.reset();
    }

    void treeIsBuiltExpandedWithNothingSelected()
    {
        logIn(999999);
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree()->topLevelItem(0);
        // The root caption is not part of kTree; the client supplies it.
        QCOMPARE(root->text(0), QStringLiteral("Orvanta"));
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->childCount(), 2);
        QVERIFY(root->child(0)->isExpanded());
        QVERIFY(root->child(1)->isExpanded());
        QVERIFY(!tree()->currentItem());
        // Building the tree selects nothing, so no 设名 has been sent.
        QCOMPARE(indexRequests(), 0);
    }

    void rootStaysCollapsedWithoutUnits()
    {
        m_main = LogInThroughScriptedServer(*m_ui, *m_server, 999999);
        QVERIFY(m_main);
        QTRY_COMPARE(m_server->withCode(g(u"树名")).size(), 1);
        // Departments whose unit lists hold nothing that reads as a unit.
        m_server->reply(g(u"树名"), g(u"生产部[#0#]10000[#1#]坏单位[&0&]质检部[#0#]20000[#1#]坏单位"));
        QTRY_VERIFY(node(QStringLiteral(u"质检部")));
        QVERIFY(!tree()->topLevelItem(0)->isExpanded());
    }

    // Dragging the tree's edge across rows, one of them out of reach, neither changes the
    // current node nor asks anything of the server or the user.
    void draggingTheTreeEdgeAcrossRowsKeepsTheCurrentNode()
    {
        logIn(10000);
        openUnit(QStringLiteral(u"一车间"));
        QTreeWidgetItem* current = tree()->currentItem();
        const QPoint start = tree()->visualItemRect(current).center();
        const QPoint end = tree()->visualItemRect(node(QStringLiteral(u"化验室"))).center();
        QWidget* viewport = tree()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Moves in 4-pixel steps with the left button held, as a drag does. Each event carries
        // NoButton as its button and LeftButton in its button state, as real move events do.
        for (int y = start.y(); y <= end.y(); y += 4) {
            const QPointF at(start.x() + 10, y);
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(start.x() + 10, end.y()));
        QCOMPARE(tree()->currentItem(), current);
        QVERIFY(m_ui->prompter.shown().isEmpty());
        // The marker passes through the client's sender after anything queued before it. Once it
        // arrives, the request count below is final.
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QCOMPARE(indexRequests(), 1);
    }

    void treeMenuRefreshesWithoutChangingTheCurrentNode()
    {
        logIn(999999);
        openUnit(QStringLiteral(u"一车间"));
        QMenu* menu = m_main->treePane()->menu();
        const QRect other = tree()->visualItemRect(node(QStringLiteral(u"化验室")));
        // A right press on another node opens the menu without moving the current node to it.
        QTest::mousePress(tree()->viewport(), Qt::RightButton, {}, other.center());
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(tree()->currentItem(), node(QStringLiteral(u"一车间")));
        menu->findChild<QAction*>(QStringLiteral(u"刷新列表(&E)"))->trigger();
        // The menu is hidden after the trigger so that it does not stay open into the next steps.
        menu->hide();
        QTRY_COMPARE(m_server->withCode(g(u"树名")).size(), 2);
        QCOMPARE(indexRequests(), 1);
    }

    void choosingNodesFollowsTheBrowseRule()
    {
        logIn(10000);
        // A level of 10000 reaches 一车间 (10001) but not 化验室 (20001).
        tree()->setCurrentItem(node(QStringLiteral("Orvanta")));
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QCOMPARE(indexRequests(), 0); // the root sends nothing

        openUnit(QStringLiteral(u"一车间"));
        QCOMPARE(m_server->withCode(g(u"设名")).last().payload, QByteArray("10001"));
        // The unfiltered count text contains 共. The filtered text in searchAndNameDisplay lacks
        // it.
        QCOMPARE(count(), QStringLiteral(u"索引数据共： 4 个"));
        QCOMPARE(captions(), (QStringList{QStringLiteral("AB-100"), QStringLiteral("ab-200"), QStringLiteral("CD-300"),
                                          QString()}));

        tree()->setCurrentItem(node(QStringLiteral(u"化验室"))); // 20001 is out of reach for 10000
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text, QStringLiteral(u"浏览权限等级不够,请联系管理员"));
        // The box flags are compared as the prompter recorded them.
        QCOMPARE(m_ui->prompter.shown()[0].flags, 16);
        QCOMPARE(list()->model()->rowCount(), 0);
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QCOMPARE(indexRequests(), 1);
        // The index of the last request stays searchable.
        QTest::mouseClick(searchButton(), Qt::LeftButton);
        QCOMPARE(list()->model()->rowCount(), 3);

        // The list menu's refresh repeats the choice of the current node (refused again).
        m_main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"刷新(&E)"))->trigger();
        QCOMPARE(m_ui->prompter.shown().size(), 2);
    }

    void searchAndNameDisplay()
    {
        logIn(999999);
        openUnit(QStringLiteral(u"一车间"));
        searchBox()->setText(QStringLiteral("ab-"));
        // Pressing Return in the box searches just as the button does. The match ignores case, so
        // "ab-" finds AB-100 and ab-200 but not CD-300 or the empty row.
        QTest::keyClick(searchBox(), Qt::Key_Return);
        QCOMPARE(captions(), (QStringList{QStringLiteral("AB-100"), QStringLiteral("ab-200")}));
        QCOMPARE(count(), QStringLiteral(u"索引数据： 2 个"));
        // 风机 matches the name of 102 even though numbers are displayed, so the search also looks
        // at names.
        searchBox()->setText(QStringLiteral(u"风机"));
        QTest::mouseClick(searchButton(), Qt::LeftButton);
        QCOMPARE(captions(), QStringList{QStringLiteral("ab-200")});
        QVERIFY(searchButton()->isEnabled());

        // The toggle writes "y" under kDisplayList, clears the search and shows names. A second
        // trigger leaves the key reading empty.
        m_main->findChild<QAction*>(QStringLiteral(u"设备名称"))->trigger();
        QVERIFY(m_ui->client->options.showDeviceNames());
        QCOMPARE(m_ui->client->config.read(config::kDisplayList), QByteArray("y"));
        QCOMPARE(captions().size(), 4); // the search is dropped
        QCOMPARE(captions().first(), QStringLiteral(u"离心泵"));
        m_main->findChild<QAction*>(QStringLiteral(u"设备名称"))->trigger();
        QCOMPARE(m_ui->client->config.read(config::kDisplayList), QByteArray());
        QCOMPARE(captions().first(), QStringLiteral("AB-100"));
    }

    void listMenuStatesAndActions_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("labelsEnabled");
        // Auditors change nothing and make no labels.
        QTest::newRow("administrator") << 999999 << true;
        // Auditors still see browse and plan enabled; only the label item differs.
        QTest::newRow("auditor") << 888888 << false;
    }
    void listMenuStatesAndActions()
    {
        QFETCH(int, level);
        QFETCH(bool, labelsEnabled);
        logIn(level);
        openUnit(QStringLiteral(u"一车间"));
        QMenu* menu = m_main->listPane()->menu();
        auto item = [&](const QString& caption) { return menu->findChild<QAction*>(caption); };

        // A right click at (300, 200) falls on the list's empty area with nothing selected.
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, QPoint(300, 200));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(!item(QStringLiteral(u"浏览(&O)"))->isEnabled()); // nothing selected
        QVERIFY(!item(QStringLiteral(u"删除(&D)"))->isEnabled());
        menu->hide();

        // Row 2 is selected before row 0, so the results below show list order, not selection
        // order.
        list()->selectionModel()->select(list()->model()->index(2, 0), QItemSelectionModel::Select);
        list()->selectionModel()->select(list()->model()->index(0, 0), QItemSelectionModel::Select);
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, QPoint(300, 200));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(item(QStringLiteral(u"浏览(&O)"))->isEnabled());
        QVERIFY(item(QStringLiteral(u"计划定制(&P)"))->isEnabled());
        QCOMPARE(item(QStringLiteral(u"生成二维码(&T)"))->isEnabled(), labelsEnabled);
        menu->hide();

        item(QStringLiteral(u"浏览(&O)"))->trigger();
        // Browse opens only the first selected device in list order, 101.
        QCOMPARE(m_browsed, QList<QByteArray>{"101"});
        item(QStringLiteral(u"生成二维码(&T)"))->trigger();
        // The selected devices in list order, carried by the request itself.
        const QList<QList<QByteArray>> expectedRuns =
            labelsEnabled ? QList<QList<QByteArray>>{{"101", "103"}} : QList<QList<QByteArray>>{};
        QCOMPARE(m_labelRuns, expectedRuns);
        if (labelsEnabled) {
            // One 读取 came from the browse and one from the label run. The payload starts with the
            // id and the number, each followed by [&0&].
            QTRY_COMPARE(m_server->withCode(g(u"读取")).size(), 2); // after the browse above
            QVERIFY(m_server->withCode(g(u"读取")).last().payload.startsWith("101[&0&]AB-100[&0&]"));
        }
        item(QStringLiteral(u"计划定制(&P)"))->trigger();
        QCOMPARE(m_planTexts, QList<QByteArray>{"AB-100"});
        // The plan editor opened on that device and asked for its plan.
        QWidget* plan = m_ui->windows->planWindow();
        QVERIFY(plan);
        QCOMPARE(plan->findChild<QLineEdit*>(QStringLiteral(u"编辑框1"))->text(), QStringLiteral("AB-100"));
        QTRY_COMPARE(m_server->withCode(g(u"计取")).size(), 1);
        // Only the part from the first [&0&] on is compared, so the device number is the last
        // field of 计取.
        QCOMPARE(m_server->withCode(g(u"计取"))
                     .last()
                     .payload.mid(m_server->withCode(g(u"计取")).last().payload.indexOf("[&0&]")),
                 QByteArray("[&0&]AB-100"));
    }

    void selectionKeys()
    {
        logIn(999999);
        openUnit(QStringLiteral(u"一车间"));
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Return); // nothing selected: nothing to open
        QVERIFY(m_browsed.isEmpty());
        // Ctrl+Shift+A clears the selection. With nothing selected, it stays at 0 rows.
        QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(list()->selectionModel()->selectedIndexes().size(), 0);
        QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(list()->selectionModel()->selectedIndexes().size(), 4);
        list()->selectionModel()->clearSelection();
        list()->selectionModel()->select(list()->model()->index(1, 0), QItemSelectionModel::Select);
        // Inverting a selection of row 1 out of four rows gives rows 0, 2 and 3.
        m_main->listPane()->menu()->findChild<QAction*>(QStringLiteral(u"反向选中(&R)"))->trigger();
        QList<int> rows;
        for (const QModelIndex& index : list()->selectionModel()->selectedIndexes())
            rows.append(index.row());
        // selectedIndexes has no guaranteed order, so the rows are sorted before comparing.
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int>{0, 2, 3}));
        const QModelIndex third = list()->model()->index(2, 0);
        QTRY_VERIFY(list()->visualRect(third).isValid()); // the batched layout has placed it
        const QPoint center = list()->visualRect(third).center();
        // The single click selects the row and the double click opens it, so the browse gets 103
        // (row 2).
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, center);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, center);
        QCOMPARE(m_browsed.last(), QByteArray("103"));
    }

    void indexReplyWhileTheMainWindowIsClosedStillReplacesTheIndex()
    {
        // Only connects, with no login, so no main window exists.
        QVERIFY(ConnectToScriptedServer(*m_ui, *m_server));
        m_server->reply(g(u"设名"), indexText());
        m_server->reply(g(u"树名"), kTree); // dropped: no main window
        // The 设名 reply was sent before the 树名 one. The session index is rebuilt to four entries
        // even without a list to show it.
        QTRY_COMPARE(m_ui->client->session.deviceIndex().size(), 4);
    }
};

QTEST_MAIN(DeviceBrowserTest)
#include "DeviceBrowserTest.moc"
