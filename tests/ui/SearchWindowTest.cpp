// The search over every unit in the main window, against a scripted server: shown only when the
// server offers it, one page at a time with the count and the cap, only the answer to the last
// request shown, and a chosen hit selecting its unit in the tree and the device in the list.
#include "ClientUiFixture.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/MainWindow.h"
#include "ui/browser/SearchWindow.h"
#include "wire/SearchPayload.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

namespace {

const QByteArray kTree =
    g(u"生产部[#0#]10000[#1#]一车间[#0#]10001[#2#]二车间[#0#]10002[&0&]质检部[#0#]20000[#1#]化验室[#0#]20001");

// The index of 化验室: the device 203 is the third of five.
QByteArray labIndex()
{
    QByteArray text;
    for (int id = 201; id <= 205; ++id)
        text += QByteArray::number(id) + '\t' + g(u"天平") + '\t' + "HY-" + QByteArray::number(id) + "\t3\t5\t\tp\r\n";
    return text;
}

QByteArray Answer(int tag, int offset, int found, bool capped, int hits)
{
    search::Page page;
    page.tag = tag;
    page.offset = offset;
    page.found = found;
    page.capped = capped;
    for (int i = 0; i < hits; ++i) {
        const QByteArray id = QByteArray::number(offset + i + 201);
        page.hits.append({id, "HY-" + id, g(u"天平"), 20001, g(u"化验室"), g(u"质检部")});
    }
    return search::MakeAnswer(page);
}

} // namespace

class SearchWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<ClientUi> m_ui;
    MainWindow* m_main = nullptr;

    QPushButton* allButton() { return m_main->findChild<QPushButton*>(QStringLiteral(u"全部单位查找")); }
    QAction* allAction() { return m_main->findChild<QAction*>(QStringLiteral(u"在全部单位中查找(&F)...")); }
    QTreeWidget* tree() { return m_main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1")); }
    QListView* list() { return m_main->findChild<QListView*>(QStringLiteral(u"超表1")); }
    QList<Message> requests() { return m_server->withCode(g(u"全搜")); }
    QPushButton* button(QWidget* window, const QString& caption)
    {
        for (auto* b : window->findChildren<QPushButton*>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    // Logs in, offers `extensions` and waits for the tree.
    void logIn(const QByteArray& extensions)
    {
        m_main = LogInThroughScriptedServer(*m_ui, *m_server, 999999);
        QVERIFY(m_main);
        QTRY_COMPARE(m_server->withCode(g(u"扩展")).size(), 1);
        QVERIFY(m_server->withCode(g(u"扩展")).first().payload.contains("search"));
        if (!extensions.isNull())
            m_server->reply(g(u"扩展"), extensions);
        QTRY_COMPARE(m_server->withCode(g(u"树名")).size(), 1);
        m_server->reply(g(u"树名"), kTree);
        QTRY_VERIFY(!tree()->findItems(QStringLiteral(u"化验室"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    }

    // Opens the window with Ctrl+F on the main window, types `text` and presses Enter.
    SearchWindow* searchFor(const QString& text)
    {
        QTest::keyClick(m_main, Qt::Key_F, Qt::ControlModifier);
        SearchWindow* window = m_main->searchWindow();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->textBox()->clear();
        QTest::keyClicks(window->textBox(), text);
        QTest::keyClick(window->textBox(), Qt::Key_Return);
        return window;
    }

private slots:
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
    }
    void cleanup()
    {
        m_ui.reset();
        m_server.reset();
        m_main = nullptr;
    }

    void isHiddenUntilTheServerOffersIt()
    {
        logIn({});
        QVERIFY(!allButton()->isVisible());
        QVERIFY(!allAction()->isEnabled());
        QTest::keyClick(m_main, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!m_main->searchWindow());
        m_server->reply(g(u"扩展"), "label-web=:8888\r\nsearch=");
        QTRY_VERIFY(allButton()->isVisible());
        QVERIFY(allAction()->isEnabled());
        // The button stands between the list's search button and the banner, covering neither.
        const QRect own = allButton()->geometry();
        QVERIFY(!own.intersects(m_main->findChild<QPushButton*>(QStringLiteral(u"按钮1"))->geometry()));
        QVERIFY(own.right() < m_main->width() - 159);
        QVERIFY(m_server->awaitMarker(m_ui->client->sender));
        QVERIFY(requests().isEmpty());
    }

    void showsOnePageWithTheCapAndOnlyTheAnswerToTheLastRequest()
    {
        logIn("search=");
        QTRY_VERIFY(allButton()->isVisible());
        SearchWindow* window = searchFor(QStringLiteral(u"HY"));
        QVERIFY(window);
        QTRY_COMPARE(requests().size(), 1);
        const std::optional<search::Request> first = search::ParseRequest(requests().last().payload);
        QVERIFY(first);
        QCOMPARE(first->offset, 0);
        QCOMPARE(first->text, QByteArray("HY"));
        QCOMPARE(window->statusText(), QStringLiteral(u"正在查找…"));

        // A second search before the first answer: the first answer is not shown.
        QTest::keyClick(window->textBox(), Qt::Key_Return);
        QTRY_COMPARE(requests().size(), 2);
        const int second = search::ParseRequest(requests().last().payload)->tag;
        m_server->reply(g(u"全搜"), Answer(first->tag, 0, 3, false, 3));
        m_server->reply(g(u"全搜"), Answer(second, 0, search::kCap, true, search::kPageSize));
        QTRY_COMPARE(window->hitList()->topLevelItemCount(), search::kPageSize);
        QVERIFY(window->statusText().contains(QStringLiteral(u"超过 1000 台")));
        const QTreeWidgetItem* hit = window->hitList()->topLevelItem(0);
        QCOMPARE(hit->text(0), QStringLiteral("HY-201"));
        QCOMPARE(hit->text(2), QStringLiteral(u"化验室"));
        QCOMPARE(hit->text(3), QStringLiteral(u"质检部"));

        // The next page asks from hit 100 on; the previous page is offered once it is shown.
        QPushButton* previous = button(window, QStringLiteral(u"上一页(&P)"));
        QPushButton* next = button(window, QStringLiteral(u"下一页(&N)"));
        QVERIFY(!previous->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_COMPARE(requests().size(), 3);
        const std::optional<search::Request> page2 = search::ParseRequest(requests().last().payload);
        QCOMPARE(page2->offset, search::kPageSize);
        m_server->reply(g(u"全搜"), Answer(page2->tag, search::kPageSize, search::kCap, true, search::kPageSize));
        QTRY_COMPARE(window->page().offset, search::kPageSize);
        QVERIFY(previous->isEnabled());
        QCOMPARE(window->hitList()->topLevelItem(0)->text(0), QStringLiteral("HY-301"));

        // An answer the server could not accept says so; none found says so.
        QTest::keyClick(window->textBox(), Qt::Key_Return);
        QTRY_COMPARE(requests().size(), 4);
        search::Page invalid;
        invalid.tag = search::ParseRequest(requests().last().payload)->tag;
        invalid.status = search::Status::Invalid;
        m_server->reply(g(u"全搜"), search::MakeAnswer(invalid));
        QTRY_COMPARE(window->hitList()->topLevelItemCount(), 0);
        QVERIFY(window->statusText().contains(QStringLiteral(u"不接受")));
        QTest::keyClick(window->textBox(), Qt::Key_Return);
        QTRY_COMPARE(requests().size(), 5);
        m_server->reply(g(u"全搜"), Answer(search::ParseRequest(requests().last().payload)->tag, 0, 0, false, 0));
        QTRY_COMPARE(window->statusText(), QStringLiteral(u"没有找到设备"));
    }

    void aChosenHitSelectsItsUnitAndThenItsDevice()
    {
        logIn("search=");
        QTRY_VERIFY(allButton()->isVisible());
        SearchWindow* window = searchFor(QStringLiteral("HY-203"));
        QVERIFY(window);
        QTRY_COMPARE(requests().size(), 1);
        search::Page page;
        page.tag = search::ParseRequest(requests().last().payload)->tag;
        page.found = 1;
        page.hits = {{"203", "HY-203", g(u"天平"), 20001, g(u"化验室"), g(u"质检部")}};
        m_server->reply(g(u"全搜"), search::MakeAnswer(page));
        QTRY_COMPARE(window->hitList()->topLevelItemCount(), 1);

        // A double click on the hit: the unit becomes current and its index is asked for.
        const int before = int(m_server->withCode(g(u"设名")).size());
        QTreeWidget* hits = window->hitList();
        QTRY_VERIFY(hits->visualItemRect(hits->topLevelItem(0)).isValid());
        const QPoint at = hits->visualItemRect(hits->topLevelItem(0)).center();
        // What a double click delivers: press, release, double click, release.
        QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(hits->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(hits->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(int(m_server->withCode(g(u"设名")).size()), before + 1);
        QCOMPARE(m_server->withCode(g(u"设名")).last().payload, QByteArray("20001"));
        QCOMPARE(tree()->currentItem()->text(0), QStringLiteral(u"化验室"));
        m_server->reply(g(u"设名"), labIndex());
        QTRY_COMPARE(list()->model()->rowCount(), 5);
        QTRY_COMPARE(m_main->listPane()->currentRow(), 2);
        QVERIFY(m_main->listPane()->deviceAwaited().isEmpty());

        // Chosen again while the unit is current: its index is asked for again, the device selected.
        list()->clearSelection();
        window->chooseCurrent();
        QTRY_COMPARE(int(m_server->withCode(g(u"设名")).size()), before + 2);
        m_server->reply(g(u"设名"), labIndex());
        QTRY_COMPARE(m_main->listPane()->currentRow(), 2);

        // A node the user chooses before the index arrives: the device is no longer awaited.
        window->chooseCurrent();
        QTRY_COMPARE(int(m_server->withCode(g(u"设名")).size()), before + 3);
        tree()->setCurrentItem(tree()->findItems(QStringLiteral(u"一车间"), Qt::MatchExactly | Qt::MatchRecursive).first());
        QVERIFY(m_main->listPane()->deviceAwaited().isEmpty());
    }
};

QTEST_MAIN(SearchWindowTest)
#include "SearchWindowTest.moc"
