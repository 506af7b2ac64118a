/*
 * Drives a real RegisterWindow built on a fresh ClientFixture in each test, with a connected
 * session and a spy on the registered signal. Each test types into the five edit boxes, found by
 * object name, and then clicks the register button or presses Enter. Results are read from the
 * fixture: the prompter's recorded messages and the sender's recorded requests. The tests check
 * the layout, hidden password entry, each refusal message (with nothing sent and the input kept),
 * the GBK request format, stripping of pasted line breaks, and that Enter works only in the QQ
 * box.
 */
#include "ui/accounts/RegisterWindow.h"

#include "ClientFixture.h"
#include "TypeText.h"
#include "text/Gbk.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace korvane;

namespace {

// Builds the object name of the numbered edit box. For example, 3 gives 编辑框3. Boxes run from 1
// (user name) to 5 (QQ number).
QString boxName(int number)
{
    return QStringLiteral(u"编辑框%1").arg(number);
}

} // namespace

class RegisterWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no state carries over between them.
    // The spy is created before show so that it catches any emission.
    void init()
    {
        m_fx = std::make_unique<ClientFixture>();
        m_fx->client->session.setConnected(true);
        m_window = std::make_unique<RegisterWindow>(*m_fx->account);
        m_registered = std::make_unique<QSignalSpy>(m_window.get(), &RegisterWindow::registered);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Tears down in reverse order of creation. The spy watches the window, and the window was
    // built on the fixture's account, so each must go before the thing it depends on.
    void cleanup()
    {
        m_registered.reset();
        m_window.reset();
        m_fx.reset();
    }

    void controlsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("captions") << QStringLiteral(u"透明标签1") << QRect(12, 13, 64, 176)
                                  << QStringLiteral(
                                         u"  用户名：\n\n\n  密  码：\n\n\n确认密码：\n\n\n  昵  称：\n\n\n  QQ  号：");
        QTest::newRow("user name") << boxName(1) << QRect(68, 6, 152, 26) << QString();
        QTest::newRow("password") << boxName(2) << QRect(68, 41, 152, 26) << QString();
        QTest::newRow("password again") << boxName(3) << QRect(68, 76, 152, 26) << QString();
        QTest::newRow("nickname") << boxName(4) << QRect(68, 111, 152, 26) << QString();
        QTest::newRow("qq number") << boxName(5) << QRect(68, 149, 152, 26) << QString();
        QTest::newRow("register") << QStringLiteral(u"按钮_注册") << QRect(68, 200, 152, 32)
                                  << QStringLiteral(u"注  册(&R)");
    }
    // One widget per row. Labels and buttons must show the row's text, and edits must start empty.
    // Every row also checks the window's title and fixed size.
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
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QVERIFY(edit->text().isEmpty());
        QCOMPARE(m_window->windowTitle(), QStringLiteral(u"注册"));
        QCOMPARE(m_window->size(), QSize(268, 286));
    }

    void passwordsAreTypedHidden()
    {
        QCOMPARE(edit(2)->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(3)->echoMode(), QLineEdit::Password);
        QCOMPARE(edit(1)->echoMode(), QLineEdit::Normal);
    }

    void refusedInputIsShownAndKept_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("typed"); // the five boxes
        QTest::addColumn<QString>("message");
        QTest::newRow("not connected") << false
                                       << QStringList{QStringLiteral("user01"), QStringLiteral("secret1"),
                                                      QStringLiteral("secret1"), QStringLiteral(u"张三"), QString()}
                                       << QStringLiteral(u"与服务器未连接,请检查网络");
        QTest::newRow("confirmation differs")
            << true
            << QStringList{QStringLiteral("user01"), QStringLiteral("secret1"), QStringLiteral("secret2"),
                           QStringLiteral(u"张三"), QString()}
            << QStringLiteral(u"二次输入的密码不一致,请重新输入");
        QTest::newRow("blank in password")
            << true
            << QStringList{QStringLiteral("user01"), QStringLiteral("sec ret"), QStringLiteral("sec ret"),
                           QStringLiteral(u"张三"), QString()}
            << QStringLiteral(u"用户名或密码不可用,不能为空或存在以下特殊字符\r\n,\r\n\"\r\n \r\n_");
        // A nickname made only of full-width spaces (U+3000) counts as empty.
        QTest::newRow("nickname of full-width blanks")
            << true
            << QStringList{QStringLiteral("user01"), QStringLiteral("secret1"), QStringLiteral("secret1"),
                           QStringLiteral(u"\u3000\u3000"), QStringLiteral("1")}
            << QStringLiteral(u"昵称不能为空");
    }
    // Every refusal must show exactly one prompt with flags 16 and send nothing. The registered
    // signal must not fire, the window must stay open, and all five boxes must keep what was
    // typed. Every row supplies five texts for that last check.
    void refusedInputIsShownAndKept()
    {
        QFETCH(bool, connected);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        m_fx->client->session.setConnected(connected);
        typeForm(typed);
        QTest::mouseClick(button(), Qt::LeftButton);

        QCOMPARE(m_fx->prompter.shown().size(), 1);
        QCOMPARE(m_fx->prompter.shown()[0].text, message);
        QCOMPARE(m_fx->prompter.shown()[0].flags, 16);
        QVERIFY(m_fx->sender.sent.isEmpty());
        QCOMPARE(m_registered->count(), 0);
        QVERIFY(m_window->isVisible());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(edit(i + 1)->text(), typed[i]);
    }

    // The request name is GBK for 注册. The payload is user name, password once (the confirmation is
    // left out), nickname and QQ number, joined by CRLF. The nickname " 张三 " is sent with its
    // spaces, so it is not trimmed. The signal carries the user name, and the dialog closes as
    // accepted.
    void registersAndCloses()
    {
        typeForm({QStringLiteral("user01"), QStringLiteral("abcdef"), QStringLiteral("abcdef"),
                  QStringLiteral(u" 张三 "), QStringLiteral("10001")});
        QTest::mouseClick(button(), Qt::LeftButton);

        QVERIFY(m_fx->prompter.shown().isEmpty());
        QCOMPARE(m_fx->sender.sent.size(), 1);
        QCOMPARE(m_fx->sender.sent[0].first, gbk::encode(u"注册"));
        QCOMPARE(m_fx->sender.sent[0].second, "user01\r\nabcdef\r\n" + gbk::encode(u" 张三 ") + "\r\n10001");
        QCOMPARE(m_registered->count(), 1);
        QCOMPARE(m_registered->at(0).at(0).toString(), QStringLiteral("user01"));
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
    }

    // Pasting "张三\r\n12345\r\n" into the nickname box leaves 张三12345, so a pasted break cannot add
    // a field to the request. The QQ box is never typed into, so the payload ends in CRLF followed
    // by an empty field.
    void pastedLineBreaksNeverSplitTheRequest()
    {
        typeForm({QStringLiteral("user01"), QStringLiteral("secret1"), QStringLiteral("secret1")});
        pasteText(edit(4), QStringLiteral(u"张三\r\n12345\r\n"));
        QCOMPARE(edit(4)->text(), QStringLiteral(u"张三12345"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(m_fx->sender.sent.size(), 1);
        QCOMPARE(m_fx->sender.sent[0].second, "user01\r\nsecret1\r\n" + gbk::encode(u"张三12345") + "\r\n");
    }

    void enterRegistersOnlyFromTheQqNumberBox_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("sends");
        for (int box = 1; box <= 5; ++box)
            QTest::addRow("box %d", box) << box << (box == 5 ? 1 : 0);
    }
    // The QQ number is left empty, yet Enter in box 5 registers with no prompt, so an empty QQ
    // number is accepted. Enter in boxes 1 to 4 sends nothing, shows nothing and leaves the window
    // open.
    void enterRegistersOnlyFromTheQqNumberBox()
    {
        QFETCH(int, box);
        QFETCH(int, sends);
        typeForm({QStringLiteral("user01"), QStringLiteral("secret1"), QStringLiteral("secret1"),
                  QStringLiteral("nick"), QString()});
        edit(box)->setFocus();
        QTest::keyClick(edit(box), Qt::Key_Return);
        QCOMPARE(m_fx->sender.sent.size(), sends);
        QCOMPARE(m_registered->count(), sends);
        QCOMPARE(m_window->isVisible(), sends == 0);
        QVERIFY(m_fx->prompter.shown().isEmpty());
    }

private:
    QLineEdit* edit(int number) const { return m_window->findChild<QLineEdit*>(boxName(number)); }
    QPushButton* button() const { return m_window->findChild<QPushButton*>(QStringLiteral(u"按钮_注册")); }
    // Fills the boxes in order from box 1. A shorter list leaves the later boxes as they are.
    void typeForm(const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            typeText(edit(i + 1), texts[i]);
    }

    std::unique_ptr<ClientFixture> m_fx;
    std::unique_ptr<RegisterWindow> m_window;
    std::unique_ptr<QSignalSpy> m_registered;
};

QTEST_MAIN(RegisterWindowTest)
#include "RegisterWindowTest.moc"
