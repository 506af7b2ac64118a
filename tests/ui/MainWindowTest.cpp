// The main window shell: size, close rule, remembered options, status bar, menus.
#include "ui/browser/MainWindow.h"

#include "ClientUiFixture.h"
#include "RecordingNavigator.h"
#include "base/ConfigFile.h"
#include "base/WindowEndpoint.h"
#include "browser/OrgTree.h"
#include "text/TextToInteger.h"
#include "ui/browser/OrgTreePane.h"
#include "widgets/PartStatusBar.h"

#include <QAction>
#include <QDesktopServices>
#include <QListView>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

using namespace korvane;

// Catches what the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class MainWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ClientUi> m_ui;

    // Each call builds a new ClientUi on port 1 and replaces m_ui, so the window returned by an
    // earlier call is destroyed. The session is logged in directly, as 系统管理员 at level 999999, with
    // no server. activateWindow and processEvents let the window's first-activation handling run.
    // The result is null if start fails.
    MainWindow* openMain(const QByteArray& extraConfig = {})
    {
        m_ui = std::make_unique<ClientUi>(1, extraConfig);
        if (!m_ui->windows->start({}))
            return nullptr;
        m_ui->client->session.logIn(g(u"系统管理员"), 999999);
        m_ui->windows->showMainWindow();
        MainWindow* main = m_ui->windows->main();
        main->activateWindow();
        QApplication::processEvents();
        return main;
    }
    // Actions are found by object name, which is expected to equal the caption text.
    QAction* action(MainWindow* main, const QString& caption) { return main->findChild<QAction*>(caption); }

private slots:
    void cleanup() { m_ui.reset(); }

    // While the main window is open the keeper stays Suspended. The list starts 5 px right of the
    // tree at y 40 and leaves 10 px of width. Both the list and the tree are 62 px shorter than
    // the central area. The banner sits flush with the right edge. Level 999999 shows picture 1.
    void opensWithItsControlsLaidOut()
    {
        MainWindow* main = openMain();
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(main->size(), QSize(635, 416));
        QCOMPARE(main->minimumSize(), QSize(635, 416));
        QCOMPARE(m_ui->client->keeper.state(), ConnectionKeeper::State::Suspended);
        QWidget* area = main->centralWidget();
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        auto* banner = main->findChild<QWidget*>(QStringLiteral(u"图形按钮2"));
        QCOMPARE(list->geometry(),
                 QRect(tree->width() + 5, 40, area->width() - tree->width() - 10, area->height() - 62));
        QCOMPARE(tree->height(), area->height() - 62);
        QCOMPARE(banner->x(), area->width() - banner->width());
        auto* bar = main->findChild<PartStatusBar*>(QStringLiteral(u"状态条1"));
        QCOMPARE(bar->partPictureIndex(1), 1);
        QCOMPARE(bar->partText(1), QStringLiteral(u"系统管理员"));
        // The menu bar's menus and their items, in order.
        QStringList menus;
        for (QAction* menu : main->menuBar()->actions())
            menus.append(menu->text());
        QCOMPARE(menus, (QStringList{QStringLiteral(u"窗口(&W)"), QStringLiteral(u"账号管理"),
                                     QStringLiteral(u"查看(&V)"), QStringLiteral(u"帮助(&H)")}));
        QVERIFY(action(main, QStringLiteral(u"关闭时最小化(N)"))->isChecked());
        QVERIFY(!action(main, QStringLiteral(u"前端显示(A)"))->isChecked());
        // whwnd and ehwnd now name the main window's endpoints.
        QVERIFY(WindowEndpoint::isLive(TextToInteger(m_ui->client->config.read(config::kMainWindow))));
        QVERIFY(WindowEndpoint::isLive(TextToInteger(m_ui->client->config.read(config::kHandOffWindow))));
    }

    void sizeSnapsBackToTheMinimum()
    {
        MainWindow* main = openMain();
        // Each dimension snaps back to the minimum on its own. 500x300 becomes 635x416, while
        // 900x300 becomes 900x416 and the list widens with it.
        main->resize(500, 300);
        QApplication::processEvents();
        QCOMPARE(main->size(), QSize(635, 416));
        main->resize(900, 300);
        QApplication::processEvents();
        QCOMPARE(main->size(), QSize(900, 416));
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        QCOMPARE(list->width(), main->centralWidget()->width() - tree->width() - 10);
    }

    void treeEdgeFollowsTheDragAndAClickChangesNothing()
    {
        MainWindow* main = openMain();
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        auto* list = main->findChild<QListView*>(QStringLiteral(u"超表1"));
        const int before = tree->width();
        // A click with no movement must leave the width alone. Only a drag resizes the tree.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(tree->width(), before);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        // The move is built by hand so that it carries the held left button. Dragging from x 20 to
        // x 80 widens the tree by 60.
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 20), tree->viewport()->mapToGlobal(QPointF(80, 20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, QPoint(80, 20));
        QCOMPARE(tree->width(), before + 60);
        QCOMPARE(list->x(), tree->width() + 5);
    }

    void closeHidesInTheTrayUnlessMinimizeIsNo()
    {
        MainWindow* main = openMain();
        // The tray is forced to count as available, so the close path does not depend on the
        // desktop.
        main->setTrayAvailable(true);
        main->close();
        QVERIFY(main->isHidden());
        QVERIFY(main->trayIcon()->isVisible());
        QVERIFY(m_ui->windows->main());                             // still exists
        // Emitting activated by hand stands in for the tray's own clicks. A single Trigger is
        // ignored, and only DoubleClick restores the window.
        emit main->trayIcon()->activated(QSystemTrayIcon::Trigger); // a left click does nothing
        QVERIFY(main->isHidden());
        emit main->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(main->isVisible());
        QVERIFY(!main->trayIcon()->isVisible());

        // Without a tray the window is minimized instead, so that it stays reachable.
        main->setTrayAvailable(false);
        main->close();
        QVERIFY(main->isVisible());
        QVERIFY(main->isMinimized());
    }

    void closeExitsWhenMinimizeIsNo()
    {
        // minimize=no in the [EFWindow] section unticks the option. Closing then destroys the main
        // window, hides the login window and ends the session.
        MainWindow* main = openMain("[EFWindow]\r\nminimize=no\r\n");
        QVERIFY(!action(main, QStringLiteral(u"关闭时最小化(N)"))->isChecked());
        m_ui->login->show();
        main->close();
        QTRY_VERIFY(!m_ui->windows->main());
        QVERIFY(!m_ui->login->isVisible());
        QVERIFY(m_ui->client->session.ending());
    }

    void optionsAreRemembered()
    {
        MainWindow* main = openMain();
        action(main, QStringLiteral(u"前端显示(A)"))->trigger();
        QVERIFY(main->windowFlags() & Qt::WindowStaysOnTopHint);
        // Ticking "stay on top" sets the window flag and writes "yes". Unticking "minimize on
        // close" writes "no".
        QCOMPARE(m_ui->client->config.read(config::kStayOnTop), QByteArray("yes"));
        action(main, QStringLiteral(u"关闭时最小化(N)"))->trigger();
        QCOMPARE(m_ui->client->config.read(config::kMinimizeOnClose), QByteArray("no"));

        // A new run with the same configuration: on top again at the first activation.
        const QByteArray config = "[EFWindow]\r\nfront=yes\r\nminimize=no\r\n";
        // The second openMain replaces m_ui, so from here on only "again" is used.
        MainWindow* again = openMain(config);
        QTRY_VERIFY(again->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(action(again, QStringLiteral(u"前端显示(A)"))->isChecked());
        QVERIFY(again->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!action(again, QStringLiteral(u"关闭时最小化(N)"))->isChecked());
        action(again, QStringLiteral(u"前端显示(A)"))->trigger();
        // Unticking "stay on top" writes an empty value and drops the window flag.
        QCOMPARE(m_ui->client->config.read(config::kStayOnTop), QByteArray(""));
        QVERIFY(!(again->windowFlags() & Qt::WindowStaysOnTopHint));
    }

    void statusBarRightOfPartZeroOpensTheNicknameChange()
    {
        m_ui = std::make_unique<ClientUi>(1);
        RecordingNavigator navigator;
        // The window is built directly with a recording navigator. That records what it asks to
        // open instead of opening account windows.
        MainWindow window(m_ui->mainFeatures(), navigator, m_ui->prompter);
        MainWindow* main = &window;
        main->show();
        auto* bar = main->findChild<PartStatusBar*>(QStringLiteral(u"状态条1"));
        // x 100 falls in part zero, and a click there asks for nothing. Clicks at x 200 and x 500,
        // right of it, each ask for the nickname change.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(100, 10));
        QVERIFY(navigator.asked.isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(200, 10));
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(500, 10));
        QCOMPARE(navigator.asked, (QStringList{QStringLiteral("openAccountWindow nickname"),
                                               QStringLiteral("openAccountWindow nickname")}));
        action(main, QStringLiteral(u"修改密码(&P)"))->trigger();
        QCOMPARE(navigator.asked.last(), QStringLiteral("openAccountWindow password"));
    }

    // A nickname is text from another user: "&" is not a mnemonic and markup is not markup.
    void theNicknameIsShownAsItWasWritten()
    {
        m_ui = std::make_unique<ClientUi>(1);
        const QString nickname = QStringLiteral(u"A&B <b>管理</b>&&员");
        m_ui->client->session.logIn(g(u"A&B <b>管理</b>&&员"), 10001);
        RecordingNavigator navigator;
        MainWindow window(m_ui->mainFeatures(), navigator, m_ui->prompter);
        window.show();
        // What a menu draws of an action's text: "&&" is one "&", a single "&" marks the next key.
        const auto drawn = [](const QAction* a) {
            QString text = a->text();
            text.replace(QStringLiteral("&&"), QChar(1));
            text.remove(u'&');
            text.replace(QChar(1), u'&');
            return text;
        };
        QStringList shown;
        for (const QAction* a : window.findChildren<QAction*>())
            shown.append(drawn(a));
        QVERIFY2(shown.contains(nickname), qPrintable(shown.join(u'|')));
    }

    void switchAccountReturnsToTheLoginWindow()
    {
        MainWindow* main = openMain();
        action(main, QStringLiteral(u"切换账号(&A)"))->trigger();
        QTRY_VERIFY(!m_ui->windows->main());
        QTRY_VERIFY(m_ui->login->isVisible());
        QVERIFY(!m_ui->client->session.loggedIn());
        // After the switch, the main-window key in the config holds the login window's endpoint
        // token as decimal text.
        QCOMPARE(m_ui->client->config.read(config::kMainWindow), QByteArray::number(m_ui->login->endpointToken()));
    }

    void helpAndWebSiteGoToTheDesktop()
    {
        MainWindow* main = openMain();
        // The guide is created so that the help action finds a file to hand on.
        const QString guide = QDir(m_ui->dir.path()).filePath(QStringLiteral("help/index.html"));
        QVERIFY(QDir().mkpath(QFileInfo(guide).absolutePath()));
        QFile file(guide);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        action(main, QStringLiteral(u"帮助主题(&H)"))->trigger();
        action(main, QStringLiteral(u"作者网站(&W)"))->trigger();
        // The handlers are removed before any check. A failing QCOMPARE returns at once, and it
        // must not leave the stack object registered.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls[0].toLocalFile(), guide);
        QCOMPARE(catcher.urls[1].scheme(), QStringLiteral("https"));
        QVERIFY(m_ui->prompter.shown().isEmpty());
    }

    void aMissingHelpFileIsToldToTheUser()
    {
        MainWindow* main = openMain();
        QTemporaryDir program;
        // The user directory and an empty program directory are given, so no help file exists in
        // either place.
        main->setHelpLocations({m_ui->dir.path(), program.path(), true});
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        action(main, QStringLiteral(u"帮助主题(&H)"))->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(m_ui->prompter.shown().size(), 1);
        const auto& shown = m_ui->prompter.shown()[0];
        QVERIFY2(shown.text.startsWith(QStringLiteral(u"找不到帮助文件")), qPrintable(shown.text));
        // Where it was looked for, so that the user or an administrator can put it there.
        QVERIFY(
            shown.text.contains(QDir::toNativeSeparators(QDir(m_ui->dir.path()).filePath(QStringLiteral("help.chm")))));
        QVERIFY(shown.text.contains(
            QDir::toNativeSeparators(QDir(program.path()).filePath(QStringLiteral("help/index.html")))));
        QCOMPARE(shown.flags, box::kWarning);
    }

    void aTruncatedTreeNameShowsWholeAsATooltip_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("tooltip");
        // The short name fits, so hovering it shows no tooltip. The long name is cut off, so its
        // whole text is shown in a tooltip.
        QTest::newRow("short name") << QStringLiteral(u"一车间") << false;
        QTest::newRow("long name") << QStringLiteral(u"第一热电厂锅炉检修车间设备维护班组") << true;
        // Markup in a name from the server is shown as it is, not read.
        QTest::newRow("long name with markup")
            << QStringLiteral(u"<b>第一热电厂</b> <a href=\"http://x\">锅炉</a> & 检修车间") << true;
    }
    void aTruncatedTreeNameShowsWholeAsATooltip()
    {
        QFETCH(QString, caption);
        QFETCH(bool, tooltip);
        MainWindow* main = openMain();
        // This builds a one-level tree under 生产部 whose only child caption is the row's.
        main->treePane()->applyTree(ParseTreeReply(g(u"生产部[#0#]10000[#1#]") + gbk::encode(caption) + "[#0#]10001"));
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral(u"树型框1"));
        tree->expandAll();
        const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        const QRect place = tree->visualItemRect(found[0]);
        QVERIFY(!place.isEmpty());

        // Hiding first, and again at the end, keeps a tooltip left over from another row from
        // passing or failing this one.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        const QPoint at = place.center();
        // The help event is sent straight to the viewport at the item's centre, as a hover would
        // deliver it.
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        QCOMPARE(QToolTip::isVisible(), tooltip);
        if (tooltip) {
            // What the tooltip shows, read as the tooltip reads its text.
            QTextDocument shown;
            // The tooltip text is read as rich text. A plain-text result equal to the caption
            // proves that its markup and "&" were escaped.
            shown.setHtml(QToolTip::text());
            QCOMPARE(shown.toPlainText(), caption);
        }
        QToolTip::hideText();
    }

    void firstActivationOffersAHandedFileOnce()
    {
        QTemporaryDir files;
        const QString handed = files.filePath(QStringLiteral("report.xls"));
        QFile f(handed);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The handed file exists, and the exfile key in [EFWindow] names it in the config.
        m_ui = std::make_unique<ClientUi>(1, "[EFWindow]\r\nexfile=" + gbk::encode(handed) + "\r\n");
        QVERIFY(m_ui->windows->start({}));
        // The scripted No answers the share question, and after that answer the handed-file key is
        // left empty.
        m_ui->prompter.script({box::kAnswerNo});
        m_ui->windows->showMainWindow();
        m_ui->windows->main()->activateWindow();
        QTRY_COMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text, QStringLiteral(u"登录成功,是否继续分享文件？"));
        QCOMPARE(m_ui->prompter.shown()[0].flags, 36);
        QCOMPARE(m_ui->client->config.read(config::kHandedFile), QByteArray());
    }
};

// QTEST_MAIN supplies main() with an application object, and the .moc include builds the two
// Q_OBJECT classes declared in this file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
