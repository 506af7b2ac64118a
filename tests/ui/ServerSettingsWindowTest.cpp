#include "ui/accounts/ServerSettingsWindow.h"

#include "ClientFixture.h"
#include "TypeText.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace korvane;

class ServerSettingsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The stored port keeps its leading zero, which the port edit shows unchanged, while the
        // session is given 20116.
        m_fx = std::make_unique<ClientFixture>("[server]\r\nip=10.1.2.3\r\nport=020116\r\n");
        m_fx->client->session.setServer({"10.1.2.3", 20116});
        open();
    }
    void cleanup()
    {
        // The dialog is destroyed before the fixture whose serverSettings it was built on.
        m_window.reset();
        m_fx.reset();
    }

    // Rows give each control's object name, exact geometry and text; the caption label holds both
    // captions separated by blank lines.
    void controlsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("captions") << QStringLiteral(u"透明标签1") << QRect(8, 14, 80, 58)
                                  << QStringLiteral(u"服务器地址\n\n\n服务器端口号");
        QTest::newRow("address") << QStringLiteral(u"编辑框1") << QRect(88, 8, 112, 24) << QStringLiteral("10.1.2.3");
        QTest::newRow("port") << QStringLiteral(u"编辑框2") << QRect(88, 40, 112, 24) << QStringLiteral("020116");
        QTest::newRow("confirm") << QStringLiteral(u"按钮3") << QRect(32, 88, 64, 24) << QStringLiteral(u"确定&E");
        QTest::newRow("cancel") << QStringLiteral(u"按钮1") << QRect(128, 88, 64, 24) << QStringLiteral(u"取消&X");
    }
    void controlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        auto* widget = m_window->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), text);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            QCOMPARE(edit->text(), text);        // the stored texts, unchanged
            QCOMPARE(edit->cursorPosition(), 0); // a long address shows from its start
        }
        // The dialog's title and size are checked again on every row.
        QCOMPARE(m_window->windowTitle(), QStringLiteral(u"设置"));
        QCOMPARE(m_window->size(), QSize(234, 155));
    }

    // Each value lies outside 1–65535 or is not a number at all.
    void refusedPortWritesNothing_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("above the range") << QStringLiteral("65536");
        QTest::newRow("not a number") << QStringLiteral("abc");
        QTest::newRow("empty") << QString();
    }
    void refusedPortWritesNothing()
    {
        QFETCH(QString, port);
        const QByteArray before = readConfig();
        retype(QStringLiteral("other.example"), port);
        // button(3) is the confirm button.
        QTest::mouseClick(button(3), Qt::LeftButton);

        // Exactly one prompt appears, carrying the range message. The dialog stays open with the
        // refused text still in the port box.
        QCOMPARE(m_fx->prompter.shown().size(), 1);
        QCOMPARE(m_fx->prompter.shown()[0].text, QStringLiteral(u"服务器端口设置应该在1-65535之间，请检查"));
        QCOMPARE(m_fx->prompter.shown()[0].flags, 16);
        QCOMPARE(readConfig(), before);
        QCOMPARE(m_fx->client->session.server().host, QByteArray("10.1.2.3"));
        QVERIFY(m_window->isVisible());
        QCOMPARE(edit(2)->text(), port);
    }

    void confirmStoresAndReloadsTheAddress_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("storedHost");
        QTest::addColumn<QString>("storedPort");
        // The rows show the normalising: full-width digits become 8080, trailing letters are
        // dropped, and an empty address is stored as 127.0.0.1.
        QTest::newRow("lowest port") << QStringLiteral("archive.example") << QStringLiteral("1")
                                     << QStringLiteral("archive.example") << QStringLiteral("1");
        QTest::newRow("highest port") << QStringLiteral("10.0.0.9") << QStringLiteral("65535")
                                      << QStringLiteral("10.0.0.9") << QStringLiteral("65535");
        QTest::newRow("full-width digits") << QStringLiteral("10.0.0.9") << QStringLiteral(u"８０８０")
                                           << QStringLiteral("10.0.0.9") << QStringLiteral("8080");
        QTest::newRow("trailing letters") << QStringLiteral("10.0.0.9") << QStringLiteral("8080x")
                                          << QStringLiteral("10.0.0.9") << QStringLiteral("8080");
        QTest::newRow("empty address") << QString() << QStringLiteral("20117") << QStringLiteral("127.0.0.1")
                                       << QStringLiteral("20117");
    }
    void confirmStoresAndReloadsTheAddress()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, storedHost);
        QFETCH(QString, storedPort);
        retype(host, port);
        QTest::mouseClick(button(3), Qt::LeftButton);

        QVERIFY(m_fx->prompter.shown().isEmpty());
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
        // The session takes the stored values at once. The host is compared as bytes and the port
        // as a number.
        QCOMPARE(m_fx->client->session.server().host, storedHost.toLatin1());
        QCOMPARE(m_fx->client->session.server().port, storedPort.toInt());
        // The next window shows what config.ini now holds.
        open();
        QCOMPARE(edit(1)->text(), storedHost);
        QCOMPARE(edit(2)->text(), storedPort);
    }

    void pastedLineBreaksNeverReachConfig()
    {
        clearText(edit(1));
        // The pasted CR LF pairs are dropped, so the whole text becomes one ip value and no
        // EFWindow section appears in config.ini.
        pasteText(edit(1), QStringLiteral("archive.example\r\n[EFWindow]\r\nfront=yes"));
        QTest::mouseClick(button(3), Qt::LeftButton);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_fx->client->config.read("EFWindow", "front"), QByteArray());
        QCOMPARE(m_fx->client->config.read("server", "ip"), QByteArray("archive.example[EFWindow]front=yes"));
    }

    void enterAndCancelWriteNothing()
    {
        const QByteArray before = readConfig();
        retype(QStringLiteral("other.example"), QStringLiteral("1234"));
        // Enter in either edit neither confirms nor closes the dialog.
        QTest::keyClick(edit(1), Qt::Key_Return);
        QTest::keyClick(edit(2), Qt::Key_Return);
        QVERIFY(m_window->isVisible());
        QCOMPARE(readConfig(), before);
        // button(1) is the cancel button; clicking it rejects the dialog.
        QTest::mouseClick(button(1), Qt::LeftButton);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Rejected));
        QCOMPARE(readConfig(), before);
        // The session keeps the port set in init.
        QCOMPARE(m_fx->client->session.server().port, 20116);
    }

private:
    void open()
    {
        m_window = std::make_unique<ServerSettingsWindow>(m_fx->client->serverSettings);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Clears and types each edit in turn: edit 1 is the address and edit 2 the port.
    void retype(const QString& host, const QString& port)
    {
        clearText(edit(1));
        typeText(edit(1), host);
        clearText(edit(2));
        typeText(edit(2), port);
    }
    void writeConfig(const QByteArray& content)
    {
        QVERIFY(m_fx->writeFile(QStringLiteral("config/config.ini"), content));
    }
    QByteArray readConfig() const { return m_fx->readFile(QStringLiteral("config/config.ini")); }
    // Controls are looked up by object names ending in their number, so a renamed control makes
    // these return null.
    QLineEdit* edit(int number) const
    {
        return m_window->findChild<QLineEdit*>(QStringLiteral(u"编辑框%1").arg(number));
    }
    QPushButton* button(int number) const
    {
        return m_window->findChild<QPushButton*>(QStringLiteral(u"按钮%1").arg(number));
    }

    std::unique_ptr<ClientFixture> m_fx;
    std::unique_ptr<ServerSettingsWindow> m_window;
};

QTEST_MAIN(ServerSettingsWindowTest)
#include "ServerSettingsWindowTest.moc"
