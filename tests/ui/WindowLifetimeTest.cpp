// Windows and message boxes: a box runs a nested event loop in which the connection may be
// lost, and no window that the code below the box still uses may be destroyed inside it.
#include "ClientUiFixture.h"
#include "ui/browser/MainWindow.h"

#include <QPointer>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

class WindowLifetimeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<ClientUi> m_ui;

    MainWindow* logIn(int level) { return LogInThroughScriptedServer(*m_ui, *m_server, level); }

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
    }

    // The stop box of a unit the user may not browse is open while the server drops the
    // connection: the main window is closed (hidden) at once, but destroyed only after the box,
    // so the tree's own code that chose the unit returns into a living window.
    void lostConnectionUnderTheTreesStopBox()
    {
        QPointer<MainWindow> main = logIn(10001);
        QVERIFY(main);
        QTRY_COMPARE(m_server->withCode(g(u"树名")).size(), 1);
        m_server->reply(g(u"树名"), g(u"动力部[#0#]10000[#1#]锅炉车间[#0#]10001[#2#]水泵房[#0#]10002"));
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        QTRY_VERIFY(!tree->findItems(QStringLiteral(u"水泵房"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        QTreeWidgetItem* forbidden =
            tree->findItems(QStringLiteral(u"水泵房"), Qt::MatchExactly | Qt::MatchRecursive).first();

        m_ui->prompter.nested = true;
        m_ui->prompter.whileOpen = [&] { m_server->last()->disconnectFromHost(); };
        m_ui->prompter.closeWhen = [&] { return m_ui->windows->main() == nullptr; };
        tree->setCurrentItem(forbidden);

        QCOMPARE(m_ui->prompter.boxesRun, 1);
        QCOMPARE(m_ui->prompter.shown().last().text, QStringLiteral(u"浏览权限等级不够,请联系管理员"));
        QVERIFY(main);               // still there when the box has closed
        QVERIFY(!main->isVisible()); // but closed
        QTRY_VERIFY(!main);          // and destroyed once control is back in the event loop
        QTRY_VERIFY(m_ui->login->isVisible());
    }

    // The same for a box that an arrival opens over the main window (a server notice), with the
    // connection dropped right after the notice.
    void lostConnectionUnderANotice()
    {
        QPointer<MainWindow> main = logIn(999999);
        QVERIFY(main);
        m_ui->prompter.nested = true;
        m_ui->prompter.closeWhen = [&] { return m_ui->windows->main() == nullptr; };
        m_server->reply(g(u"提示"), "64" + g(u"服务器将重新启动"));
        m_server->last()->disconnectFromHost();
        QTRY_COMPARE(m_ui->prompter.boxesRun, 1);
        QTRY_VERIFY(!main);
        QTRY_VERIFY(m_ui->login->isVisible());
        // The keeper connects again and the client goes on working.
        QTRY_COMPARE(m_server->sockets.size(), 2);
    }
};

QTEST_MAIN(WindowLifetimeTest)
#include "WindowLifetimeTest.moc"
