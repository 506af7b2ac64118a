// The login window's behaviour against a scripted server on a loopback port.
#include "ClientUiFixture.h"
#include "base/Prompter.h"
#include "ui/browser/MainWindow.h"
#include "widgets/PartStatusBar.h"
#include "wire/MessageCodes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace korvane;

// Each slot gets a new scripted server and a client UI aimed at that server's port from init, so
// no socket, window or session state carries over from one test to the next.
class LoginFlowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<ClientUi> m_ui;

    // These lookups find the login window's children by object name on every call, so nothing is
    // cached from one test to the next.
    QLineEdit* userBox() { return m_ui->find<QLineEdit>(m_ui->login, QStringLiteral(u"编辑框_用户名")); }
    QLineEdit* passwordBox() { return m_ui->find<QLineEdit>(m_ui->login, QStringLiteral(u"编辑框_密码")); }
    QWidget* loginButton() { return m_ui->find<QWidget>(m_ui->login, QStringLiteral(u"图形按钮_登录")); }
    // Tests read this through QTRY_COMPARE, which keeps evaluating it until the label text matches
    // or the wait times out.
    QString statusText() { return m_ui->find<QLabel>(m_ui->login, QStringLiteral(u"透明标签6"))->text(); }

    // Every test that scripts server replies calls this first. A failed QVERIFY here only returns
    // from this helper; the calling test goes on, but it is already marked as failed.
    void startConnected()
    {
        QVERIFY(m_ui->windows->start({}));
        m_ui->login->show();
        // Both sides must be ready: the client session must report the connection, and the server
        // must hold an accepted socket, because reply() and last() use that socket.
        QVERIFY(waitUntil([&] { return m_ui->client->session.connected() && m_server->last(); }));
    }

    // Focus comes first, and events are processed before selectAll, so the box's focus-in handling
    // has run by then. For the password box that handling clears the grey placeholder. selectAll
    // then makes the new text replace whatever is left.
    void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        // Key clicks only carry ASCII; other text goes in as an input method would commit it.
        bool ascii = true;
        // For "unit01" every code unit is below 0x80, so it goes through keyClicks. "张三丰" has code
        // units above 0x7F, so it goes through insert. An empty text stays ascii and types
        // nothing.
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(box, text);
        else
            box->insert(text);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        m_ui = std::make_unique<ClientUi>(m_server->port());
    }
    void cleanup()
    {
        // The UI is destroyed before the server, so the client's side goes away while the scripted
        // server still exists.
        m_ui.reset();
        m_server.reset();
    }

    // A login reply is accepted only as exactly three CRLF-separated lines, and one trailing CRLF
    // is tolerated. A single line, such as an error text, is rejected, and so is a fourth line.
    void loginReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("loggedIn");
        // The lines are the status, the nickname and the permission level. Rows 83, 84 and 86
        // check that the second and third lines land in the session and on the status bar.
        QTest::newRow("three lines") << QByteArray("ok\r\n" + g(u"张工") + "\r\n10001") << true;
        QTest::newRow("three lines and a trailing line end")
            << QByteArray("ok\r\n" + g(u"张工") + "\r\n10001\r\n") << true;
        QTest::newRow("one line") << g(u"用户名或密码错误") << false;
        QTest::newRow("four lines") << QByteArray("a\r\nb\r\n10001\r\nd") << false;
    }
    // The server sends the login reply without the user pressing the button. The test only checks
    // how the client handles that reply.
    void loginReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, loggedIn);
        startConnected();
        m_server->reply(g(u"登录"), reply);
        if (loggedIn) {
            QTRY_VERIFY(m_ui->windows->main());
            MainWindow* main = m_ui->windows->main();
            QVERIFY(main->isVisible());
            QVERIFY(!m_ui->login->isVisible());
            QCOMPARE(m_ui->client->session.user().nickname, g(u"张工"));
            QCOMPARE(m_ui->client->session.user().permissionLevel, 10001);
            auto* bar = main->findChild<PartStatusBar*>(QStringLiteral(u"状态条1"));
            QCOMPARE(bar->partText(1), QStringLiteral(u"张工"));
            // For permission level 10001 the account part of the status bar is expected to show
            // picture 2.
            QCOMPARE(bar->partPictureIndex(1), 2);
            QCOMPARE(main->findChild<QAction*>(QStringLiteral(u"账号"))->text(), QStringLiteral(u"张工"));
            QVERIFY(!userBox()->isEnabled());
            // The login button's "look" property switches to "logout" once the user is logged in.
            // The failure branch expects it to stay "login".
            QCOMPARE(loginButton()->property("look").toString(), QStringLiteral("logout"));
            // scripts/screenshots.sh keeps a picture of the logged-in look, which the hidden
            // window never shows on screen.
            const QString shots = qEnvironmentVariable("KORVANE_SHOT_DIR");
            if (!shots.isEmpty())
                m_ui->login->grab().save(shots + QStringLiteral("/login-window-logged-in.png"));
            // While logged in the connection keeper must have left the Running state.
            // MainWindowTest expects Suspended here.
            QCOMPARE(m_ui->client->keeper.state() == ConnectionKeeper::State::Running, false);
        } else {
            // A rejected reply leaves the status text at the connected message and does not
            // replace it.
            QTRY_COMPARE(statusText(), QStringLiteral(u"连接服务器成功"));
            // After awaitMarker succeeds, the test checks that the rejected reply did not make the
            // client send a login request of its own.
            QVERIFY(m_server->awaitMarker(m_ui->client->sender));
            QVERIFY(m_server->withCode(g(u"登录")).isEmpty());
            QVERIFY(!m_ui->windows->main());
            QVERIFY(m_ui->login->isVisible());
            // A rejected reply is dropped silently, with no message box.
            QVERIFY(m_ui->prompter.shown().isEmpty());
            QVERIFY(!m_ui->client->session.loggedIn());
            QCOMPARE(loginButton()->property("look").toString(), QStringLiteral("login"));
        }
    }

    // The login button checks the input before sending. Three Chinese characters pass, five ASCII
    // letters fail and six pass, so the rule does not count characters alone. A five-character
    // password fails and an eight-character one passes. An untouched password placeholder passes.
    void loginButtonChecks_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("three chinese characters pass")
            << QStringLiteral(u"张三丰") << QStringLiteral("korvane1") << QString();
        QTest::newRow("five letters fail")
            << QStringLiteral("abcde") << QStringLiteral("korvane1") << QStringLiteral(u"用户名或密码输入不完整");
        QTest::newRow("short password fails")
            << QStringLiteral("abcdef") << QStringLiteral("12345") << QStringLiteral(u"用户名或密码输入不完整");
        QTest::newRow("password placeholder passes") << QStringLiteral("abcdef") << QString() << QString();
    }
    void loginButtonChecks()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        startConnected();
        type(userBox(), user);
        // An empty password column means the box is left alone, so its placeholder text is still
        // in it when the button is clicked.
        if (!password.isEmpty())
            type(passwordBox(), password);
        else
            QCOMPARE(passwordBox()->text(), QStringLiteral(u"请输入密码"));
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            // The request payload is the user name, then CRLF, then the password. When no password
            // was typed, the placeholder text itself is what gets sent.
            const QByteArray expected =
                gbk::encode(user) + "\r\n" + gbk::encode(password.isEmpty() ? QStringLiteral(u"请输入密码") : password);
            QTRY_COMPARE(m_server->withCode(g(u"登录")).size(), 1);
            QCOMPARE(m_server->withCode(g(u"登录")).first().payload, expected);
            QVERIFY(m_ui->prompter.shown().isEmpty());
        } else {
            // Rejected input gives exactly one message box, with flags 16, and no login request
            // goes out.
            QCOMPARE(m_ui->prompter.shown().size(), 1);
            QCOMPARE(m_ui->prompter.shown()[0].text, message);
            QCOMPARE(m_ui->prompter.shown()[0].flags, 16);
            QVERIFY(m_server->awaitMarker(m_ui->client->sender));
            QVERIFY(m_server->withCode(g(u"登录")).isEmpty());
        }
    }

    // With nothing listening, the credentials are still written to the store at run.storePath. The
    // store is opened again here with the same "_93" argument to check them.
    void notConnectedStillStoresTheCredentials()
    {
        ClientUi ui(1); // nothing listens on port 1
        QVERIFY(ui.windows->start({}));
        auto* user = ui.find<QLineEdit>(ui.login, QStringLiteral(u"编辑框_用户名"));
        auto* password = ui.find<QLineEdit>(ui.login, QStringLiteral(u"编辑框_密码"));
        // setText and a direct call to login() skip the focus and button handling. This tests only
        // what login() does.
        user->setText(QStringLiteral("user01"));
        password->setText(QStringLiteral("secret99"));
        ui.login->login();
        QCOMPARE(ui.prompter.shown().size(), 1);
        QCOMPARE(ui.prompter.shown()[0].text, QStringLiteral(u"与服务器未连接,请检查网络"));
        CredentialStore store;
        QCOMPARE(store.open(ui.client->run.storePath(), "_93"), CredentialStore::OpenResult::Opened);
        QCOMPARE(store.record().userName, QByteArray("user01"));
        QCOMPARE(store.record().password, QByteArray("secret99")); // kept although not remembered
        QVERIFY(!store.record().rememberPassword);
    }

    // Clicking a label toggles its box. Ticking automatic login also ticks "remember". formChanged
    // turns true after the first click.
    void checkBoxesAreCoupled()
    {
        startConnected();
        auto* remember = m_ui->find<QCheckBox>(m_ui->login, QStringLiteral(u"选择框1"));
        auto* automatic = m_ui->find<QCheckBox>(m_ui->login, QStringLiteral(u"选择框2"));
        auto* autoLabel = m_ui->find<QWidget>(m_ui->login, QStringLiteral(u"透明标签4"));
        auto* rememberLabel = m_ui->find<QWidget>(m_ui->login, QStringLiteral(u"透明标签3"));
        QVERIFY(!m_ui->client->account.formChanged());
        QTest::mouseClick(autoLabel, Qt::LeftButton);
        QVERIFY(automatic->isChecked());
        QVERIFY(remember->isChecked());
        QVERIFY(m_ui->client->account.formChanged());
        QTest::mouseClick(rememberLabel, Qt::LeftButton);
        QVERIFY(!remember->isChecked());
        QVERIFY(automatic->isChecked()); // unticking "remember" leaves automatic login ticked
        // Trace from here: remember is ticked, automatic is unticked, remember is unticked, so
        // both are clear. Ticking automatic then ticks remember as well.
        QTest::mouseClick(remember, Qt::LeftButton);
        QTest::mouseClick(automatic, Qt::LeftButton); // untick
        QTest::mouseClick(remember, Qt::LeftButton);  // untick
        QTest::mouseClick(automatic, Qt::LeftButton); // tick: ticks "remember" too
        QVERIFY(remember->isChecked());
    }

    // When the password box gets focus, its placeholder is cleared, its echo mode becomes Password
    // and its text turns black. When it loses focus while empty, the grey placeholder comes back
    // in Normal echo mode.
    void placeholdersFollowTheFocus()
    {
        startConnected();
        QLineEdit* password = passwordBox();
        password->setFocus();
        // Focus changes are delivered through events, so the test polls instead of checking at
        // once.
        QTRY_VERIFY(password->hasFocus());
        QCOMPARE(password->text(), QString());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->palette().color(QPalette::Text), QColor(Qt::black));
        userBox()->setFocus();
        QTRY_VERIFY(userBox()->hasFocus());
        QCOMPARE(password->text(), QStringLiteral(u"请输入密码"));
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(password->palette().color(QPalette::Text), QColor(128, 128, 128));
        // When the user box has focus, the focus frame sits at the user frame's place, (10,142),
        // the same place LoginWindowTest expects at start.
        QCOMPARE(m_ui->find<QWidget>(m_ui->login, QStringLiteral(u"图形按钮5"))->pos(), QPoint(10, 142));
    }

    void enterInThePasswordBoxLogsIn()
    {
        startConnected();
        type(userBox(), QStringLiteral("unit01"));
        type(passwordBox(), QStringLiteral("korvane1"));
        // Return in the password box sends a request just as the login button does.
        QTest::keyClick(passwordBox(), Qt::Key_Return);
        QTRY_COMPARE(m_server->withCode(g(u"登录")).size(), 1);
    }

    void lostConnectionReturnsToTheLoginWindowAndLogsInAgain()
    {
        startConnected();
        type(userBox(), QStringLiteral("unit01"));
        type(passwordBox(), QStringLiteral("korvane1"));
        // Clicking the "自动登录" label ticks automatic login, and the coupling also ticks "remember",
        // before logging in.
        QTest::mouseClick(m_ui->find<QWidget>(m_ui->login, QStringLiteral(u"透明标签4")), Qt::LeftButton);
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server->withCode(g(u"登录")).size(), 1);
        m_server->reply(g(u"登录"), "ok\r\n" + g(u"单位管理员") + "\r\n10001");
        QTRY_VERIFY(m_ui->windows->main());

        // The server closes its side of the connection, which the client sees as a lost
        // connection.
        m_server->last()->disconnectFromHost();
        QTRY_VERIFY(!m_ui->windows->main());
        QTRY_VERIFY(m_ui->login->isVisible());
        QVERIFY(!m_ui->client->session.loggedIn());
        // The keeper connects again and, automatic login being on, logs in again.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->sockets.size(), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->withCode(g(u"登录")).size(), 2, 5000);
        // The second request carries the same typed credentials, so they survived the return to
        // the login window.
        QCOMPARE(m_server->withCode(g(u"登录")).last().payload, QByteArray("unit01\r\nkorvane1"));
    }

    // On a shared desktop the next person must not find the previous password: switching the
    // account empties it unless it is to be remembered. A lost connection keeps it, since the
    // automatic login after the reconnect needs it.
    void passwordAfterSwitchOrLoss_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("switchAccount");
        QTest::addColumn<bool>("kept");
        // A switch clears the password unless "remember" is ticked. A lost connection keeps it
        // either way.
        QTest::newRow("switch, not remembered") << false << true << false;
        QTest::newRow("switch, remembered") << true << true << true;
        QTest::newRow("lost connection, not remembered") << false << false << true;
    }
    void passwordAfterSwitchOrLoss()
    {
        QFETCH(bool, remember);
        QFETCH(bool, switchAccount);
        QFETCH(bool, kept);
        startConnected();
        type(userBox(), QStringLiteral("unit01"));
        type(passwordBox(), QStringLiteral("korvane1"));
        // The box is set directly rather than clicked, so that the row controls "remember" before
        // the login.
        m_ui->find<QCheckBox>(m_ui->login, QStringLiteral(u"选择框1"))->setChecked(remember);
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server->withCode(g(u"登录")).size(), 1);
        m_server->reply(g(u"登录"), "ok\r\n" + g(u"单位管理员") + "\r\n10001");
        QTRY_VERIFY(m_ui->windows->main());

        if (switchAccount)
            m_ui->windows->switchAccount();
        else
            m_server->last()->disconnectFromHost();
        QTRY_VERIFY(!m_ui->windows->main());
        QTRY_VERIFY(m_ui->login->isVisible());
        // An emptied box shows its grey placeholder again.
        QCOMPARE(passwordBox()->text(), kept ? QStringLiteral("korvane1") : QStringLiteral(u"请输入密码"));
        QCOMPARE(passwordBox()->echoMode(), kept ? QLineEdit::Password : QLineEdit::Normal);
        // The user name stays in the box in every row.
        QCOMPARE(userBox()->text(), QStringLiteral("unit01"));
    }

    // The first version reply only sets versionChecked, with no box. A later reply with the same
    // version reports that it is the latest. A different version asks whether to update.
    void versionReplies()
    {
        startConnected();
        QTRY_COMPARE(m_server->withCode(g(u"版本")).size(), 1);
        m_server->reply(g(u"版本"), "v1.2");
        QTRY_VERIFY(m_ui->client->session.versionChecked());
        QVERIFY(m_ui->prompter.shown().isEmpty());
        m_server->reply(g(u"版本"), "v1.2");
        QTRY_COMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text, QStringLiteral(u"提示：当前版本为最新版本"));

        // The scripted Cancel answers the update question. In that case the session ends and the
        // login window is hidden.
        m_ui->prompter.script({box::kAnswerCancel});
        m_server->reply(g(u"版本"), "v1.3");
        QTRY_COMPARE(m_ui->prompter.shown().size(), 2);
        QCOMPARE(m_ui->prompter.shown()[1].text, QStringLiteral(u"提示：发现新版本，请确定是否立即更新？"));
        QTRY_VERIFY(m_ui->client->session.ending()); // the client ends
        QVERIFY(!m_ui->login->isVisible());
    }

    // The login reply comes without any request, as in loginReplies.
    void permissionChangeAndPasswordChangeReplies()
    {
        startConnected();
        m_server->reply(g(u"登录"), "ok\r\n" + g(u"审计") + "\r\n10001");
        QTRY_VERIFY(m_ui->windows->main());
        // A permission change shows a box with flags 65600. Level 888888 switches the status
        // picture to 3.
        m_server->reply(g(u"权限"), "888888");
        QTRY_COMPARE(m_ui->prompter.shown().size(), 1);
        QCOMPARE(m_ui->prompter.shown()[0].text, QStringLiteral(u"提示：用户权限已更改"));
        QCOMPARE(m_ui->prompter.shown()[0].flags, 65600);
        auto* bar = m_ui->windows->main()->findChild<PartStatusBar*>(QStringLiteral(u"状态条1"));
        QCOMPARE(bar->partPictureIndex(1), 3);
        // Level 500 still shows the box, but the picture stays at 3.
        m_server->reply(g(u"权限"), "500"); // no picture for this level: it stays
        QTRY_COMPARE(m_ui->prompter.shown().size(), 2);
        QCOMPARE(bar->partPictureIndex(1), 3);

        // Any other answer to the change shows nothing: a notice sent after it is the next box.
        m_server->reply(g(u"改密"), g(u"修改失败"));
        // The notice shows "标记" and not the "64" in front of it, and it is the third box. This
        // proves the failed password change added none.
        m_server->reply(g(u"提示"), "64" + g(u"标记"));
        QTRY_COMPARE(m_ui->prompter.shown().size(), 3);
        QCOMPARE(m_ui->prompter.shown()[2].text, QStringLiteral(u"标记"));
        m_server->reply(g(u"改密"), g(u"修改成功"));
        QTRY_COMPARE(m_ui->prompter.shown().size(), 4);
        QCOMPARE(m_ui->prompter.shown()[3].text, QStringLiteral(u"修改成功,请重新登录"));
        QTRY_VERIFY(!m_ui->windows->main());
        QVERIFY(m_ui->login->isVisible());
        // A successful password change sends the user back to the login window, and the keeper
        // opens a second socket.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->sockets.size(), 2, 5000); // the keeper connects anew
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(LoginFlowTest)
#include "LoginFlowTest.moc"
