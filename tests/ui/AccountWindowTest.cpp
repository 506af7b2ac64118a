/*
 * Drives the account dialog in its password and nickname modes as a user would, and checks both
 * its layout and the request it hands to the client. Before each test a fresh ClientFixture logs
 * in as user01 with password 旧密码1 and nickname 老张. open() then builds an AccountWindow over the
 * fixture's account, and the tests reach its controls only through their object names. Results are
 * read back from the fixture: the sender's list of (code, body) pairs and the prompter's list of
 * shown messages. cleanup() destroys the window before the fixture it was built from.
 */
#include "ui/accounts/AccountWindow.h"

#include "ClientFixture.h"
#include "TypeText.h"
#include "text/Gbk.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace korvane;

namespace {

// Object name of a numbered line edit. Going by the layout rows, 1 is the current password, 2 the
// new one, 3 its confirmation and 4 the nickname; boxName(2) gives 编辑框2.
QString boxName(int number)
{
    return QStringLiteral(u"编辑框%1").arg(number);
}

// Text that every password box is expected to hold, and to show unmasked, once nickname mode has
// locked it.
const QString kUnknown = QStringLiteral(u"**我不知道**");

} // namespace

class AccountWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fx = std::make_unique<ClientFixture>();
        // The expected request bodies below are built from these values, so a change here must be
        // mirrored in every QCOMPARE on sender.sent.
        m_fx->logIn("user01", gbk::encode(u"旧密码1"), gbk::encode(u"老张"), 10001);
    }
    void cleanup()
    {
        // The window goes first because it was made from the fixture's account.
        m_window.reset();
        m_fx.reset();
    }

    // Each row pins one control, found by object name, to its exact geometry and initial text. In
    // the caption row the blank lines place each caption beside its box.
    void controlsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("captions") << QStringLiteral(u"透明标签1") << QRect(16, 24, 80, 136)
                                  << QStringLiteral(u"当前密码：\n\n\n新密码：\n\n\n确认新密码：\n\n\n昵称：");
        QTest::newRow("current") << boxName(1) << QRect(88, 16, 160, 24) << QString();
        QTest::newRow("new") << boxName(2) << QRect(88, 52, 160, 24) << QString();
        QTest::newRow("new again") << boxName(3) << QRect(88, 88, 160, 24) << QString();
        QTest::newRow("nickname") << boxName(4) << QRect(88, 120, 160, 24) << QStringLiteral(u"老张");
        QTest::newRow("confirm") << QStringLiteral(u"按钮1") << QRect(64, 174, 80, 24) << QStringLiteral(u"确定(&E)");
        QTest::newRow("cancel") << QStringLiteral(u"按钮2") << QRect(160, 174, 80, 24) << QStringLiteral(u"取消(&N)");
    }
    void controlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        open(false);
        auto* widget = m_window->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
        QVERIFY(widget->isEnabled());
        // The text is checked through whichever of the three widget types the control turns out to
        // be; a control of none of them is checked for place and enabled state only.
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        if (auto* button = qobject_cast<QPushButton*>(widget))
            QCOMPARE(button->text(), text);
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(edit->text(), text);
        QCOMPARE(m_window->windowTitle(), QStringLiteral(u"修改密码"));
        QCOMPARE(m_window->size(), QSize(300, 241));
    }

    // In nickname mode the three password boxes are disabled and filled, and focus starts in the
    // nickname box.
    void nicknameModeLocksThePasswordBoxes()
    {
        open(true);
        QCOMPARE(m_window->windowTitle(), QStringLiteral(u"修改昵称"));
        for (int box = 1; box <= 3; ++box) {
            QVERIFY(!edit(box)->isEnabled());
            QCOMPARE(edit(box)->text(), kUnknown);
            QCOMPARE(edit(box)->displayText(), kUnknown);
        }
        QVERIFY(edit(4)->isEnabled());
        QCOMPARE(edit(4)->text(), QStringLiteral(u"老张"));
        QCOMPARE(m_window->focusWidget(), edit(4));
    }

    // The padded nickname checks that spaces are sent as typed. The empty one checks that the
    // fourth line is still present, with nothing after its separator.
    void nicknameModeSendsTheLoginPasswordTwice_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::newRow("new nickname") << QStringLiteral(u" 小张 ");
        QTest::newRow("empty nickname") << QString();
    }
    void nicknameModeSendsTheLoginPasswordTwice()
    {
        QFETCH(QString, nickname);
        open(true);
        // Clearing first replaces the nickname 老张 that the box starts with.
        clearText(edit(4));
        typeText(edit(4), nickname);
        QTest::mouseClick(button(1), Qt::LeftButton);

        QVERIFY(m_fx->prompter.shown().isEmpty());
        QCOMPARE(m_fx->sender.sent.size(), 1);
        QCOMPARE(m_fx->sender.sent[0].first, gbk::encode(u"改密"));
        // The body is the login name, then the login password as both current and new password,
        // then the nickname, joined by CRLF and encoded as GBK.
        QCOMPARE(m_fx->sender.sent[0].second,
                 "user01\r\n" + gbk::encode(u"旧密码1\r\n旧密码1\r\n") + gbk::encode(nickname));
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
    }

    // A pasted CRLF must not reach the body: the expected request ends at 小张, so no fifth line is
    // added.
    void pastedLineBreaksNeverSplitTheRequest()
    {
        open(true);
        clearText(edit(4));
        pasteText(edit(4), QStringLiteral(u"小张\r\n"));
        QTest::mouseClick(button(1), Qt::LeftButton);
        QCOMPARE(m_fx->sender.sent.size(), 1);
        QCOMPARE(m_fx->sender.sent[0].second, "user01\r\n" + gbk::encode(u"旧密码1\r\n旧密码1\r\n小张"));
    }

    // The first row shows that a new password equal to the real current one is rejected before the
    // wrong current password is reported. The last row is the only one that gets through every
    // check.
    void passwordModeChecksThenSends_data()
    {
        QTest::addColumn<QStringList>("typed"); // current, new, new again
        QTest::addColumn<QString>("message");   // empty: sent
        QTest::newRow("new equals the right current, current wrong")
            << QStringList{QStringLiteral("wrong1"), QStringLiteral(u"旧密码1"), QString()}
            << QStringLiteral(u"新密码与当前密码不能相同");
        QTest::newRow("current wrong") << QStringList{QStringLiteral("wrong1"), QStringLiteral("newpass1"),
                                                      QStringLiteral("newpass1")}
                                       << QStringLiteral(u"当前密码输入错误,请重新输入");
        QTest::newRow("new of five bytes")
            << QStringList{QStringLiteral(u"旧密码1"), QStringLiteral("abcde"), QStringLiteral("abcde")}
            << QStringLiteral(u"密码长度应大于六位,请重新输入");
        QTest::newRow("confirmation differs")
            << QStringList{QStringLiteral(u"旧密码1"), QStringLiteral("abcdef"), QStringLiteral("abcdeg")}
            << QStringLiteral(u"二次输入的密码不致,请重新输入");
        QTest::newRow("new of six bytes")
            << QStringList{QStringLiteral(u"旧密码1"), QStringLiteral("abcdef"), QStringLiteral("abcdef")} << QString();
    }
    void passwordModeChecksThenSends()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        open(false);
        for (int i = 0; i < 3; ++i)
            typeText(edit(i + 1), typed[i]);
        QTest::mouseClick(button(1), Qt::LeftButton);

        // A rejected entry shows exactly one prompt with flags 16, sends nothing, and leaves the
        // dialog open with all three boxes as typed.
        if (!message.isEmpty()) {
            QCOMPARE(m_fx->prompter.shown().size(), 1);
            QCOMPARE(m_fx->prompter.shown()[0].text, message);
            QCOMPARE(m_fx->prompter.shown()[0].flags, 16);
            QVERIFY(m_fx->sender.sent.isEmpty());
            QVERIFY(m_window->isVisible());
            for (int i = 0; i < 3; ++i)
                QCOMPARE(edit(i + 1)->text(), typed[i]);
            return;
        }
        // The nickname box was not touched: the current nickname travels as line 4.
        QVERIFY(m_fx->prompter.shown().isEmpty());
        QCOMPARE(m_fx->sender.sent.size(), 1);
        QCOMPARE(m_fx->sender.sent[0].first, gbk::encode(u"改密"));
        QCOMPARE(m_fx->sender.sent[0].second, "user01\r\n" + gbk::encode(u"旧密码1\r\nabcdef\r\n老张"));
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
    }

    void passwordsAreTypedHidden()
    {
        open(false);
        typeText(edit(1), QStringLiteral("secret"));
        QCOMPARE(edit(1)->text(), QStringLiteral("secret"));
        // displayText differing from text shows that the characters are masked while the stored
        // value is kept.
        QVERIFY(edit(1)->displayText() != edit(1)->text());
        for (int box = 1; box <= 3; ++box)
            QCOMPARE(edit(box)->echoMode(), QLineEdit::Password);
    }

    void cancelAndEnterSendNothing_data()
    {
        QTest::addColumn<bool>("nicknameMode");
        QTest::newRow("password mode") << false;
        QTest::newRow("nickname mode") << true;
    }
    // Valid entries are typed in password mode, so that only the key, not a failing check, can
    // stop a send.
    void cancelAndEnterSendNothing()
    {
        QFETCH(bool, nicknameMode);
        open(nicknameMode);
        if (!nicknameMode) {
            typeText(edit(1), QStringLiteral(u"旧密码1"));
            typeText(edit(2), QStringLiteral("abcdef"));
            typeText(edit(3), QStringLiteral("abcdef"));
        }
        // Return is pressed in all four boxes, and none of them may submit or close the dialog.
        for (int box = 1; box <= 4; ++box)
            QTest::keyClick(edit(box), Qt::Key_Return);
        QVERIFY(m_fx->sender.sent.isEmpty());
        QVERIFY(m_window->isVisible());

        // Cancel closes with Rejected and shows no prompt either.
        QTest::mouseClick(button(2), Qt::LeftButton);
        QVERIFY(m_fx->sender.sent.isEmpty());
        QVERIFY(m_fx->prompter.shown().isEmpty());
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), int(QDialog::Rejected));
    }

private:
    // The mode is a constructor argument, so each test builds its own window. Waiting for exposure
    // lets the following key and mouse events reach it.
    void open(bool nicknameMode)
    {
        m_window = std::make_unique<AccountWindow>(*m_fx->account, nicknameMode);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Returns null when no box of that number exists; callers dereference it directly.
    QLineEdit* edit(int number) const { return m_window->findChild<QLineEdit*>(boxName(number)); }
    QPushButton* button(int number) const
    {
        return m_window->findChild<QPushButton*>(QStringLiteral(u"按钮%1").arg(number));
    }

    std::unique_ptr<ClientFixture> m_fx;
    std::unique_ptr<AccountWindow> m_window;
};

QTEST_MAIN(AccountWindowTest)
#include "AccountWindowTest.moc"
