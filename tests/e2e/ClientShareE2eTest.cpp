// Sharing between two processes and the real server: a client logged in with its windows (this
// process), and a second start of the real client with a file's path. The second start hands
// the file over and ends with exit code 0; the running client uploads it, the share window lists
// the users, and a message to two of them reaches the one logged in on another connection as a
// live notice with the file's identifier. Handed over while the client is still at its login
// window, the file is offered after the login.
#include "ClientUiFixture.h"
#include "DemoLogin.h"
#include "ServerProcess.h"
#include "TestClient.h"
#include "ui/sharing/ShareWindow.h"
#include "widgets/PartStatusBar.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace korvane;

class ClientShareE2eTest : public QObject
{
    Q_OBJECT

    template <typename W>
    static W* find(QWidget* window, const char16_t* name)
    {
        return window->findChild<W*>(QString::fromUtf16(name));
    }
    // With KORVANE_SHOT_DIR set (under a real display), the window as `name`.png.
    static void screenshot(QWidget* window, const QString& name)
    {
        const QString dir = qEnvironmentVariable("KORVANE_SHOT_DIR");
        if (dir.isEmpty())
            return;
        window->raise();
        window->activateWindow();
        QTest::qWait(500); // let the X server draw before the picture is taken
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(window->winId()),
                                                     dir + u'/' + name + QStringLiteral(".png")});
    }

    // Starts the real client in the running client's run directory with `arguments`, answering
    // its message boxes with `answers`, and waits for its end while this process goes on
    // handling its own events (the hand-off is answered by them).
    static void secondStart(ClientUi& ui, const QStringList& arguments, const QString& answers, QProcess& second)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_HOME"), ui.dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KORVANE_PROMPT_ANSWERS"), answers);
        env.insert(QStringLiteral("XDG_DATA_HOME"), ui.dir.filePath(QStringLiteral("xdg-data")));
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        second.start(QStringLiteral(KORVANE_CLIENT_EXE), arguments);
        QVERIFY(second.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    static QString makeFile(ClientUi& ui, const QString& name, const QByteArray& content)
    {
        ui.writeFile(QStringLiteral("docs/") + name, content);
        return QDir::toNativeSeparators(ui.filePath(QStringLiteral("docs/") + name));
    }

    // Waits for the upload's identifier and the user list in the open share window.
    static void uploadedAndListed(ClientUi& ui, const QString& path)
    {
        auto* window = qobject_cast<ShareWindow*>(ui.windows->shareWindow());
        QVERIFY(window);
        QCOMPARE(find<QLineEdit>(window, u"编辑框2")->text(), path);
        QTRY_VERIFY_WITH_TIMEOUT(find<QLineEdit>(window, u"编辑框3")->text().size() > 3, 20000);
        auto* users = find<QListWidget>(window, u"选表1");
        QTRY_COMPARE_WITH_TIMEOUT(users->count(), 4, 10000);
        QStringList names;
        for (int i = 0; i < users->count(); ++i)
            names.append(users->item(i)->text());
        QCOMPARE(names, (QStringList{QStringLiteral("admin01"), QStringLiteral("audit01"), QStringLiteral("dept01"),
                                     QStringLiteral("unit01")}));
    }

private slots:
    void secondStartHandsTheFileToTheLoggedInClient()
    {
        e2e::ServerProcess server;
        server.captureLog(QStringLiteral("korvane.server.wire.debug=true"));
        QVERIFY2(server.start(), qPrintable(server.error()));
        // The recipient, logged in on a second connection.
        e2e::TestClient recipient(server.port());
        QVERIFY(recipient.connected());
        QCOMPARE(recipient.login("unit01", "korvane1").size(), 3);

        ClientUi ui(server.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);
        QVERIFY(LogInAndOpenDemoUnit(ui));

        // Explorer-style: the path with blanks arrives in pieces.
        QByteArray content;
        for (int i = 0; i < 2500; ++i)
            content.append(char(i * 13));
        const QString path = makeFile(ui, QStringLiteral(u"巡检 月度 报告.xlsx"), content);
        QProcess second;
        secondStart(ui, path.split(QLatin1Char(' ')), QStringLiteral("2"), second);
        QVERIFY(QString::fromUtf8(second.readAllStandardError()).indexOf(QStringLiteral(u"prompt")) < 0);
        // The receiver took the file before the second start was answered.
        QVERIFY(ui.windows->shareWindow());
        QCOMPARE(ui.client->config.read(config::kHandedFile), QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(server.log().contains(QStringLiteral(u"received \"一备\"")), 10000);

        uploadedAndListed(ui, path);
        QWidget* window = ui.windows->shareWindow();
        const QString fileId = find<QLineEdit>(window, u"编辑框3")->text();
        QVERIFY(find<PartStatusBar>(window, u"状态条1")
                    ->partText(0)
                    .endsWith(QStringLiteral(u"文件上传成功,请选择用户进行发送")));

        auto* users = find<QListWidget>(window, u"选表1");
        users->item(2)->setCheckState(Qt::Checked); // dept01, offline
        users->item(3)->setCheckState(Qt::Checked); // unit01
        find<QLineEdit>(window, u"编辑框1")->setText(QStringLiteral(u"请查收月度巡检报告"));
        screenshot(window, QStringLiteral("share-window"));
        ui.prompter.clear();
        QTest::mouseClick(find<QPushButton>(window, u"按钮1"), Qt::LeftButton);
        QCOMPARE(ui.prompter.shown().size(), 1);
        QCOMPARE(ui.prompter.shown()[0].text, QStringLiteral(u"请确认是否对 2 个用户，分享文件消息"));

        auto* status = find<PartStatusBar>(window, u"状态条1");
        QTRY_VERIFY_WITH_TIMEOUT(status->partText(0).endsWith(QStringLiteral(u"消息已发送,在线接收用户 1 个")), 10000);
        const QByteArray notice = recipient.payloadOf(u"提示");
        QVERIFY2(notice.startsWith("64"), notice.constData());
        QVERIFY(notice.contains(gbk::encode(u"请查收月度巡检报告")));
        QVERIFY(notice.contains(gbk::encode(fileId)));
        screenshot(window, QStringLiteral("share-window-sent"));
    }

    void fileHandedAtTheLoginWindowIsOfferedAfterLogin()
    {
        e2e::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        ClientUi ui(server.port());
        QVERIFY(ui.windows->start({}));
        QTRY_VERIFY_WITH_TIMEOUT(ui.client->session.connected(), 10000);

        // No main window yet: the second start finds no hand-off endpoint, asks whether to show
        // the running client (Cancel) and leaves the path in "exfile".
        const QString path = makeFile(ui, QStringLiteral(u"交接 单.txt"), "handed at the login window");
        QProcess second;
        secondStart(ui, {path}, QStringLiteral("2"), second);
        QVERIFY(QString::fromUtf8(second.readAllStandardError())
                    .contains(QStringLiteral(u"程序已运行，是否现在打开窗口？")));
        QCOMPARE(ui.client->config.read(config::kHandedFile), gbk::encode(path));
        QVERIFY(!ui.windows->shareWindow());

        ui.prompter.clear();
        QVERIFY(LogInAndOpenDemoUnit(ui));
        QTRY_VERIFY_WITH_TIMEOUT(ui.windows->shareWindow(), 10000);
        bool asked = false;
        for (const auto& shown : ui.prompter.shown())
            asked = asked || (shown.text == QStringLiteral(u"登录成功,是否继续分享文件？") && shown.flags == 36);
        QVERIFY(asked);
        QCOMPARE(ui.client->config.read(config::kHandedFile), QByteArray());
        uploadedAndListed(ui, path);
    }
};

QTEST_MAIN(ClientShareE2eTest)
#include "ClientShareE2eTest.moc"
