// The share window: opened by the hand-off, its form, the upload's progress and result, the
// user list, the send checks in order, the recipients and the question, the right-click menu,
// replies dropped while it is closed, reuse by a new hand-off and its end with the user windows.
#include "ui/sharing/ShareWindow.h"

#include "ClientUiFixture.h"
#include "base/Prompter.h"
#include "text/DigestText.h"
#include "widgets/PartStatusBar.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace korvane;

class ShareWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    // Made again for each test in init, after the server, because it connects to the server's
    // port.
    std::unique_ptr<ClientUi> m_ui;
    // A guarded pointer that turns null once the window is destroyed; the closing tests wait for
    // that with QTRY_VERIFY(!m_window).
    QPointer<ShareWindow> m_window;

    template <typename W>
    W* find(const QString& name) const
    {
        // Searches all of the window's descendants by object name. m_window must not be null, and
        // a name that is not there gives null.
        return m_window->findChild<W*>(name);
    }
    QLineEdit* edit(const char16_t* name) const { return find<QLineEdit>(QString::fromUtf16(name)); }
    QListWidget* users() const { return find<QListWidget>(u"选表1"_qs); }
    // The upload and send messages checked below are all read from the status bar's first part.
    QString status() const { return find<PartStatusBar>(u"状态条1"_qs)->partText(0); }
    // Counts every request with that code that the server has received so far in the test.
    int sentCount(const char16_t* code) const { return int(m_server->withCode(g(code)).size()); }
    // Returns the payload of the latest such request, so at least one must have arrived.
    QByteArray lastPayload(const char16_t* code) const { return m_server->withCode(g(code)).last().payload; }
    QStringList userNames() const
    {
        QStringList out;
        for (int i = 0; i < users()->count(); ++i)
            out.append(users()->item(i)->text());
        return out;
    }
    int tickedCount() const
    {
        int ticked = 0;
        for (int i = 0; i < users()->count(); ++i)
            ticked += users()->item(i)->checkState() == Qt::Checked ? 1 : 0;
        return ticked;
    }
    // Ticks the rows by index in the given order; what is sent follows list order, not this order.
    void tick(QList<int> rows)
    {
        for (int r : rows)
            users()->item(r)->setCheckState(Qt::Checked);
    }
    // Used before checks that something did not happen, so a reply still in flight is not taken
    // for none.
    bool marker() { return m_server->awaitMarker(m_ui->client->sender); }

    QString makeFile(const QString& name, const QByteArray& content)
    {
        m_ui->writeFile(name, content);
        // The path edit shows native separators, so the expected path is converted the same way.
        return QDir::toNativeSeparators(m_ui->filePath(name));
    }
    // A second start's hand-off: the path in "exfile", then the main window's signal.
    void hand(const QString& path)
    {
        // The window takes the path from this key and empties it, as the upload test checks
        // afterwards.
        m_ui->client->config.write(config::kHandedFile, gbk::encode(path));
        m_ui->windows->handOffSharedFile();
        // Null when the hand-off opened no share window; the tests catch this with
        // QVERIFY(m_window).
        m_window = qobject_cast<ShareWindow*>(m_ui->windows->shareWindow());
    }
    void loggedIn()
    {
        QVERIFY(LogInThroughScriptedServer(*m_ui, *m_server, 3));
        // The payloads start with these credentials' user, unit01. The workshop given to logIn,
        // 锅炉车间, is the last field of 企消.
        m_ui->client->session.setCredentials("unit01", "korvane1");
        m_ui->client->session.logIn(g(u"锅炉车间"), 3);
    }
    // A window whose upload of a 2,500-byte file has finished with the identifier SF000001 and
    // whose user list holds four users.
    void ready()
    {
        loggedIn();
        hand(makeFile(QStringLiteral(u"巡检 报告.txt"), QByteArray(2500, 'x')));
        QVERIFY(m_window);
        QTRY_COMPARE(sentCount(u"一备"), 1);
        // The status reads 1000 of 2500 after the first piece, so the file goes in three pieces of
        // at most 1000 bytes; the fourth reply lets the client send 一完.
        for (int i = 0; i < 4; ++i)
            m_server->reply(g(u"一传"), {});
        QTRY_COMPARE(sentCount(u"一完"), 1);
        m_server->reply(g(u"一完"), g(u"成功[&0&]SF000001"));
        QTRY_COMPARE(sentCount(u"企用"), 1);
        // @all is in the reply but not in the list, so four names remain.
        m_server->reply(g(u"企用"), "@all[&0&]admin01[&0&]dept01[&0&]" + g(u"张三") + "[&0&]unit02");
        QTRY_COMPARE(users()->count(), 4);
    }
    void contextMenuOnUsers()
    {
        // The event goes to the viewport, the widget that takes the list's mouse input, at its
        // point (5, 5).
        QWidget* viewport = users()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(viewport, &event);
    }

private slots:
    void init()
    {
        // A new server and client for each test, so the request counts start at zero.
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
    }
    void cleanup()
    {
        // The client goes first, while the server it is connected to still exists.
        m_ui.reset();
        m_server.reset();
    }

    void controlsStandAtTheirPlaces()
    {
        loggedIn();
        hand(makeFile(QStringLiteral("a.txt"), "abc"));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QCOMPARE(m_window->windowTitle(), u"一键分享"_qs);
        // Exact pixel places of the form; a change to the layout must change this table too.
        QCOMPARE(m_window->geometry(), QRect(50, 50, 635, 432));
        QVERIFY(!m_window->isModal());
        const struct
        {
            const char16_t* name;
            QRect place;
        } controls[] = {{u"透明标签1", {8, 14, 56, 90}}, {u"编辑框1", {64, 8, 360, 24}},
                        {u"按钮1", {440, 8, 80, 24}},    {u"编辑框2", {64, 45, 240, 24}},
                        {u"编辑框3", {64, 82, 144, 24}}, {u"选表1", {0, 112, 624, 248}},
                        {u"状态条1", {0, 384, 629, 20}}};
        for (const auto& c : controls) {
            QWidget* control = find<QWidget>(QString::fromUtf16(c.name));
            QVERIFY2(control, qPrintable(QString::fromUtf16(c.name)));
            QCOMPARE(control->geometry(), c.place);
        }
        QCOMPARE(find<QPushButton>(u"按钮1"_qs)->text(), u"发送&S"_qs);
        QCOMPARE(find<QLabel>(u"透明标签1"_qs)->text(), u"消息内容\n\n\n上传文件\n\n\n  上传ID"_qs);
        // The user cannot edit the identifier field; only the upload fills it.
        QVERIFY(!edit(u"编辑框3")->isEnabled());
    }

    void uploadShowsProgressThenTheIdentifierAndAsksForUsers()
    {
        loggedIn();
        const QString path = makeFile(QStringLiteral(u"巡检 报告.txt"), QByteArray(2500, 'x'));
        hand(path);
        QVERIFY(m_window);
        QCOMPARE(edit(u"编辑框2")->text(), path);
        QTRY_COMPARE(sentCount(u"一备"), 1);
        // The start of an upload names the user and only the file's name, without its folder.
        QCOMPARE(lastPayload(u"一备"), "unit01[&0&]" + g(u"巡检 报告.txt"));
        // The hand-off key is empty once the window has taken the path.
        QCOMPARE(m_ui->client->config.read(config::kHandedFile), "");

        m_server->reply(g(u"一传"), {});
        QTRY_COMPARE(sentCount(u"一传"), 1);
        // One reply gives one piece: 1000 of the 2500 bytes.
        QCOMPARE(status(), u"正在上传 1000 / 2500 字节"_qs);
        for (int i = 0; i < 3; ++i)
            m_server->reply(g(u"一传"), {});
        QTRY_COMPARE(sentCount(u"一完"), 1);
        // Three pieces for 2500 bytes, reaching 1000, then 2000, then 2500.
        QCOMPARE(sentCount(u"一传"), 3);
        QCOMPARE(status(), u"正在上传 2500 / 2500 字节"_qs);
        // The end of the upload carries the digest of the whole content and the full path from the
        // hand-off.
        QCOMPARE(lastPayload(u"一完"), "unit01[&0&]" + DigestText(QByteArray(2500, 'x')) + "[&0&]" + gbk::encode(path));

        m_server->reply(g(u"一完"), g(u"成功[&0&]SF000001"));
        QTRY_COMPARE(sentCount(u"企用"), 1);
        // The user list is asked for with an empty payload, and only after the identifier has
        // come.
        QCOMPARE(lastPayload(u"企用"), QByteArray());
        QCOMPARE(edit(u"编辑框3")->text(), u"SF000001"_qs);
        QVERIFY2(status().endsWith(u" 文件上传成功,请选择用户进行发送"_qs), qPrintable(status()));
        // The status begins with a four-digit year, a month and a day of one or two digits, and a
        // time made of two-digit fields, followed by a space.
        QVERIFY(QRegularExpression(u"^\\d{4}/\\d{1,2}/\\d{1,2} \\d\\d:\\d\\d:\\d\\d "_qs).match(status()).hasMatch());
    }

    // A failed upload is said in the status bar; nothing is asked for, no identifier shown.
    void aFailedUploadIsToldAndAsksForNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("failed") << g(u"失败[&0&]校验失败");
        // An answer of success that carries no identifier also counts as a failure.
        QTest::newRow("success without an identifier") << g(u"成功");
    }
    void aFailedUploadIsToldAndAsksForNothing()
    {
        QFETCH(QByteArray, answer);
        loggedIn();
        hand(makeFile(QStringLiteral("a.txt"), "abc"));
        QTRY_COMPARE(sentCount(u"一备"), 1);
        // "abc" fits in one piece, so two replies lead to 一完.
        m_server->reply(g(u"一传"), {});
        m_server->reply(g(u"一传"), {});
        QTRY_COMPARE(sentCount(u"一完"), 1);
        m_server->reply(g(u"一完"), answer);
        QTRY_VERIFY(status().endsWith(u"文件上传失败,未能分享,请重新分享该文件"_qs));
        // Gives any request the client might send in answer time to arrive before 企用 is counted as
        // never sent.
        QVERIFY(marker());
        QCOMPARE(sentCount(u"企用"), 0);
        QVERIFY(edit(u"编辑框3")->text().isEmpty());
    }

    void userListWithoutAllAndReplacedByTheNextReply()
    {
        ready();
        QCOMPARE(userNames(), (QStringList{u"admin01"_qs, u"dept01"_qs, u"张三"_qs, u"unit02"_qs}));
        QCOMPARE(tickedCount(), 0);
        // Rows 0 and 2 are ticked only to show that the next list drops them.
        tick({0, 2});
        // The new reply replaces the whole list: the @all in the middle is dropped as well, and no
        // ticks carry over.
        m_server->reply(g(u"企用"), "unit03[&0&]@all[&0&]unit04");
        QTRY_COMPARE(users()->count(), 2);
        QCOMPARE(userNames(), (QStringList{u"unit03"_qs, u"unit04"_qs}));
        QCOMPARE(tickedCount(), 0);
    }

    void sendChecksRunInOrder()
    {
        loggedIn();
        hand(makeFile(QStringLiteral("a.txt"), "abc"));
        QPushButton* send = find<QPushButton>(u"按钮1"_qs);
        const struct
        {
            QString message;
            QString fileId;
            const char16_t* shown;
        } cases[] = {
            {QString(), u"SF000001"_qs, u"发送消息内容不能为空"},
            {u"请查收"_qs, QString(), u"文件ID格式错误,检查文件上传是否成功"},
            {u"请查收"_qs, u"123"_qs, u"文件ID格式错误,检查文件上传是否成功"},
            {u"请查收"_qs, u"1234"_qs, u"未选择接收消息的人员"},
        };
        // Each click meets only the first failing check. An empty message is caught before the
        // identifier, and the identifier before the recipients. 1234 passes where 123 fails, and
        // with no user list loaded nothing is ticked.
        for (const auto& c : cases) {
            m_ui->prompter.clear();
            edit(u"编辑框1")->setText(c.message);
            edit(u"编辑框3")->setText(c.fileId);
            QTest::mouseClick(send, Qt::LeftButton);
            QCOMPARE(m_ui->prompter.shown().size(), 1);
            QCOMPARE(m_ui->prompter.shown()[0].text, QString::fromUtf16(c.shown));
            // Each refusal is a single prompt with the same flags, and the message field keeps
            // what was typed.
            QCOMPARE(m_ui->prompter.shown()[0].flags, 16);
            QCOMPARE(edit(u"编辑框1")->text(), c.message);
        }
        QVERIFY(marker());
        QCOMPARE(sentCount(u"企消"), 0);
    }

    void everyoneTickedSendsAllWithTheCount()
    {
        ready();
        edit(u"编辑框1")->setText(u"请查收检修计划"_qs);
        tick({0, 1, 2, 3});
        // The first confirmation is answered Cancel, the second OK.
        m_ui->prompter.script({box::kAnswerCancel, box::kAnswerOk});
        QPushButton* send = find<QPushButton>(u"按钮1"_qs);
        QTest::mouseClick(send, Qt::LeftButton);
        // The number in the question counts the ticked rows.
        QCOMPARE(m_ui->prompter.shown().last().text, u"请确认是否对 4 个用户，分享文件消息"_qs);
        QCOMPARE(m_ui->prompter.shown().last().flags, 33);
        QVERIFY(marker());
        QCOMPARE(sentCount(u"企消"), 0); // Cancel

        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(sentCount(u"企消"), 1);
        // With every row ticked, the recipients are sent as @all rather than as four names.
        QCOMPARE(lastPayload(u"企消"),
                 "unit01[&0&]@all[&0&]" + g(u"请查收检修计划") + "[&0&]SF000001[&0&]" + g(u"锅炉车间"));
        // The window keeps its contents; the server's answer goes to the status bar.
        QCOMPARE(tickedCount(), 4);
        QCOMPARE(edit(u"编辑框1")->text(), u"请查收检修计划"_qs);
        m_server->reply(g(u"企消"), g(u"消息已发送,在线接收用户 2 个"));
        QTRY_VERIFY(status().endsWith(u" 消息已发送,在线接收用户 2 个"_qs));
    }

    void someTickedSendsTheirNamesInListOrder()
    {
        ready();
        edit(u"编辑框1")->setText(u"hi"_qs);
        // The rows are ticked out of order; the names sent below follow list order and are joined
        // by |.
        tick({3, 0, 2});
        m_ui->prompter.script({box::kAnswerOk});
        QTest::mouseClick(find<QPushButton>(u"按钮1"_qs), Qt::LeftButton);
        QCOMPARE(m_ui->prompter.shown().last().text, u"请确认是否对 3 个用户，分享文件消息"_qs);
        QTRY_COMPARE(sentCount(u"企消"), 1);
        QCOMPARE(lastPayload(u"企消"),
                 "unit01[&0&]admin01|" + g(u"张三") + "|unit02[&0&]hi[&0&]SF000001[&0&]" + g(u"锅炉车间"));
    }

    void menuOnlyWithACurrentItemTicksAllAndInverts()
    {
        loggedIn();
        hand(makeFile(QStringLiteral("a.txt"), "abc"));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // With an empty list, no menu opens.
        contextMenuOnUsers();
        QVERIFY(!m_window->menu()->isVisible());

        m_server->reply(g(u"企用"), "@all[&0&]a[&0&]b[&0&]c");
        QTRY_COMPARE(users()->count(), 3);
        // A newly filled list has no current row, so the menu stays shut.
        QCOMPARE(users()->currentRow(), -1);
        contextMenuOnUsers();
        QVERIFY(!m_window->menu()->isVisible());

        users()->setCurrentRow(1);
        contextMenuOnUsers();
        QTRY_VERIFY(m_window->menu()->isVisible());
        m_window->menu()->hide();
        tick({1});
        // Inverting one tick out of three leaves rows 0 and 2 ticked.
        m_window->menu()->findChild<QAction*>(u"反选"_qs)->trigger();
        QCOMPARE(tickedCount(), 2);
        QCOMPARE(users()->item(1)->checkState(), Qt::Unchecked);
        // Selecting all ticks every row, whatever was ticked before.
        m_window->menu()->findChild<QAction*>(u"全选"_qs)->trigger();
        QCOMPARE(tickedCount(), 3);
    }

    // A second hand-off reuses the window, but nothing of the first file's is announced for it:
    // its identifier and the recipients ticked for it are gone, and the first file's answer, if
    // it comes late, is not taken. The message sent names the second file's identifier.
    void aNewHandOffCarriesItsOwnFileIdentifierAndRecipients()
    {
        ready();
        QPointer<ShareWindow> first = m_window;
        edit(u"编辑框1")->setText(u"hi"_qs);
        tick({0, 2});
        const QString second = makeFile(QStringLiteral("second.txt"), "12345");
        hand(second);
        // The same window object is reused, not a new one.
        QCOMPARE(m_window.data(), first.data());
        QCOMPARE(edit(u"编辑框2")->text(), second);
        QCOMPARE(edit(u"编辑框3")->text(), QString());
        QCOMPARE(tickedCount(), 0);
        // The first file's user list stays; only its ticks are cleared.
        QCOMPARE(users()->count(), 4);
        QTRY_COMPARE(sentCount(u"一备"), 2);
        // Only the bare file name is sent: second.txt.
        QCOMPARE(lastPayload(u"一备"), QByteArray("unit01[&0&]second.txt"));

        // The first upload's answer comes again, late: it is not the second file's.
        m_server->reply(g(u"一完"), g(u"成功[&0&]SF000001"));
        // By now the late answer has been handled; the identifier field stays empty, which shows
        // it was not taken.
        QVERIFY(marker());
        QCOMPARE(edit(u"编辑框3")->text(), QString());
        tick({1});
        QTest::mouseClick(find<QPushButton>(u"按钮1"_qs), Qt::LeftButton);
        // Row 1 is ticked and the message is kept, so only the empty identifier stops the send.
        QCOMPARE(m_ui->prompter.shown().last().text, u"文件ID格式错误,检查文件上传是否成功"_qs);
        QCOMPARE(sentCount(u"企消"), 0);

        // Five bytes make one piece, so two replies bring 一完 for the second file.
        m_server->reply(g(u"一传"), {});
        m_server->reply(g(u"一传"), {});
        QTRY_COMPARE(sentCount(u"一完"), 2);
        m_server->reply(g(u"一完"), g(u"成功[&0&]SF000002"));
        QTRY_COMPARE(edit(u"编辑框3")->text(), u"SF000002"_qs);
        // The new identifier asks for the user list again.
        QTRY_COMPARE(sentCount(u"企用"), 2);
        m_ui->prompter.script({box::kAnswerOk});
        tick({1});
        QTest::mouseClick(find<QPushButton>(u"按钮1"_qs), Qt::LeftButton);
        QTRY_COMPARE(sentCount(u"企消"), 1);
        // Row 1 is dept01. The rows ticked before the second hand-off are not among the
        // recipients.
        QCOMPARE(lastPayload(u"企消"), "unit01[&0&]dept01[&0&]hi[&0&]SF000002[&0&]" + g(u"锅炉车间"));
    }

    void missingFileOpensTheWindowAndSendsNothing()
    {
        loggedIn();
        // A path to a file that was never written.
        hand(m_ui->filePath(QStringLiteral("gone.txt")));
        QVERIFY(m_window);
        // For a file that is not there, the path field stays empty and no upload starts.
        QVERIFY(edit(u"编辑框2")->text().isEmpty());
        QVERIFY(marker());
        QCOMPARE(sentCount(u"一备"), 0);
    }

    void repliesAreDroppedOnceClosedAndTheUploadGoesOn()
    {
        loggedIn();
        hand(makeFile(QStringLiteral("a.txt"), "abc"));
        QTRY_COMPARE(sentCount(u"一备"), 1);
        m_window->close();
        // The QPointer turning null shows that the window was destroyed, not just hidden.
        QTRY_VERIFY(!m_window);
        m_server->reply(g(u"一传"), {});
        m_server->reply(g(u"一传"), {});
        // The upload goes on without the window and still sends 一完.
        QTRY_COMPARE(sentCount(u"一完"), 1);
        m_server->reply(g(u"一完"), g(u"成功[&0&]SF000002"));
        QVERIFY(marker());
        // Its answer finds no window, so no user list is asked for.
        QCOMPARE(sentCount(u"企用"), 0);
    }

    // The window outlives a lost connection, for its upload to start over after the login; the
    // login of another user closes it, for it shows the earlier user's file and recipients.
    void aLostConnectionKeepsTheWindowAndAnotherUsersLoginClosesIt()
    {
        ready();
        m_ui->client->onConnectionLost();
        // After the loss, the main window may be gone or hidden; either is accepted.
        QVERIFY(!m_ui->windows->main() || !m_ui->windows->main()->isVisible());
        QVERIFY(m_window && m_window->isVisible());
        m_ui->client->session.setCredentials("unit02", "korvane1");
        // A login as unit02, not the user the window was opened for.
        m_ui->client->session.logIn(g(u"化验室"), 3);
        QTRY_VERIFY(!m_window);
        QVERIFY(!m_ui->windows->shareWindow());
    }

    void switchingAccountDestroysTheWindow()
    {
        ready();
        m_ui->windows->switchAccount();
        QTRY_VERIFY(!m_window);
        // The window manager no longer gives out the destroyed window.
        QVERIFY(!m_ui->windows->shareWindow());
    }
};

QTEST_MAIN(ShareWindowTest)
#include "ShareWindowTest.moc"
