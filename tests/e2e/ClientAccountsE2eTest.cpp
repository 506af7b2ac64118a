// The real client's windows against the real server: register, log in, change the password,
// log in again.
#include "ClientUiFixture.h"
#include "ServerProcess.h"
#include "ui/browser/MainWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace korvane;

// Drives the real login, registration, main and account windows of the client, with clicks and
// typed text, against a started ServerProcess.
class ClientAccountsE2eTest : public QObject
{
    Q_OBJECT

    static void fill(QWidget* window, const QString& name, const QString& text)
    {
        // Finds the line edit by object name. On failure QVERIFY2 returns from `fill` and marks
        // the test failed.
        auto* edit = window->findChild<QLineEdit*>(name);
        QVERIFY2(edit, qPrintable(name));
        // Focus, select-all and insert replace whatever the field held, the way typing over it
        // would.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }

    static void logIn(ClientUi& ui, const QString& user, const QString& password)
    {
        fill(ui.login, QStringLiteral(u"编辑框_用户名"), user);
        fill(ui.login, QStringLiteral(u"编辑框_密码"), password);
        QTest::mouseClick(ui.find<QWidget>(ui.login, QStringLiteral(u"图形按钮_登录")), Qt::LeftButton);
    }

private slots:
    void registerLogInChangePasswordLogInAgain()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The client UI is pointed at the port of the server started just before.
        ClientUi ui(server.port());
        QVERIFY(ui.windows->start({}));
        ui.login->show();
        // Nothing is clicked until the session is connected, which is allowed up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);

        // Register through the registration window.
        QTest::mouseClick(ui.find<QWidget>(ui.login, QStringLiteral(u"透明标签2")), Qt::LeftButton);
        QTRY_VERIFY(ui.windows->registerWindow());
        QWidget* registration = ui.windows->registerWindow();
        fill(registration, QStringLiteral(u"编辑框1"), QStringLiteral("newcomer"));
        fill(registration, QStringLiteral(u"编辑框2"), QStringLiteral("first-pw1"));
        // The password goes in a second time as its confirmation.
        fill(registration, QStringLiteral(u"编辑框3"), QStringLiteral("first-pw1"));
        fill(registration, QStringLiteral(u"编辑框4"), QStringLiteral(u"新同事"));
        QTest::mouseClick(registration->findChild<QPushButton*>(QStringLiteral(u"按钮_注册")), Qt::LeftButton);
        // Registering closes the window and carries the new user name back into the login form.
        QTRY_VERIFY(!ui.windows->registerWindow());
        QCOMPARE(ui.login->userNameText(), QStringLiteral("newcomer"));
        // Exactly one notice is shown after registering, the one sent by the server.
        QTRY_COMPARE_WITH_TIMEOUT(ui.prompter.shown().size(), 1, 10000); // the server's notice
        QVERIFY(ui.client->account.formChanged());

        // Log in with the new account.
        logIn(ui, QStringLiteral("newcomer"), QStringLiteral("first-pw1"));
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->main(), 10000);
        // The session keeps the nickname GBK-encoded.
        QCOMPARE(ui.client->session.user().nickname, gbk::encode(u"新同事"));

        // Change the password through the account window.
        ui.windows->main()->findChild<QAction*>(QStringLiteral(u"修改密码(&P)"))->trigger();
        QTRY_VERIFY(ui.windows->accountWindow());
        QWidget* account = ui.windows->accountWindow();
        fill(account, QStringLiteral(u"编辑框1"), QStringLiteral("first-pw1"));
        fill(account, QStringLiteral(u"编辑框2"), QStringLiteral("second-pw2"));
        fill(account, QStringLiteral(u"编辑框3"), QStringLiteral("second-pw2"));
        QTest::mouseClick(account->findChild<QPushButton*>(QStringLiteral(u"按钮1")), Qt::LeftButton);
        // The change is done once the last notice shown is the request to log in again.
        QTRY_VERIFY_WITH_TIMEOUT(!ui.prompter.shown().isEmpty()
                                     && ui.prompter.shown().last().text == QStringLiteral(u"修改成功,请重新登录"),
                                 10000);
        // After the change the main window goes away and the login window is shown instead.
        QTRY_VERIFY(!ui.windows->main());
        QTRY_VERIFY(ui.login->isVisible());

        // The keeper connects anew; the new password logs in, the old one no longer does.
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);
        logIn(ui, QStringLiteral("newcomer"), QStringLiteral("first-pw1"));
        // Two notices were already shown, from registering and from the change, so a third one is
        // the refusal of the old password.
        QTRY_VERIFY_WITH_TIMEOUT(ui.prompter.shown().size() >= 3, 10000); // refused with a notice
        QVERIFY(!ui.windows->main());
        logIn(ui, QStringLiteral("newcomer"), QStringLiteral("second-pw2"));
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->main(), 10000);
    }
};

// QTEST_MAIN builds the program's main, which runs each private slot as a test.
QTEST_MAIN(ClientAccountsE2eTest)
#include "ClientAccountsE2eTest.moc"
