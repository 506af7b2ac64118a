/*
 * Checks the login window's fixed layout, its look at start-up, its status pictures and the
 * loading of stored credentials. The client points at a port with no listener, so connecting
 * always fails. Each slot gets a new ClientUi from init and borrows its login window, and cleanup
 * clears that pointer before the fixture goes away. Data-driven slots pair object names with the
 * geometry, position or label text expected. Slots that need start-up state call windows->start
 * first. The layout and picture slots use the window as it was built.
 */
#include "ui/accounts/LoginWindow.h"

#include "ClientUiFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QtTest>

using namespace korvane;

class LoginWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A port nothing listens on, so the keeper's passes fail quietly.
        m_ui = std::make_unique<ClientUi>(1);
        // The window belongs to m_ui. This pointer stays valid only while m_ui lives.
        m_window = m_ui->login;
    }
    void cleanup()
    {
        // The borrowed pointer is cleared first, so it never points into a destroyed fixture.
        m_window = nullptr;
        m_ui.reset();
    }

    void controlsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("background") << QStringLiteral(u"动画框1") << QRect(0, 0, 310, 350);
        QTest::newRow("status picture") << QStringLiteral(u"动画物体1") << QRect(152, 40, 24, 24);
        QTest::newRow("status text") << QStringLiteral(u"透明标签6") << QRect(24, 1, 232, 16);
        QTest::newRow("user frame") << QStringLiteral(u"图形按钮2") << QRect(10, 142, 280, 38);
        QTest::newRow("password frame") << QStringLiteral(u"图形按钮1") << QRect(10, 188, 280, 38);
        // At start the focus frame sits exactly over the user frame.
        QTest::newRow("focus frame") << QStringLiteral(u"图形按钮5") << QRect(10, 142, 280, 38);
        QTest::newRow("user name") << QStringLiteral(u"编辑框_用户名") << QRect(41, 142, 245, 38);
        QTest::newRow("password") << QStringLiteral(u"编辑框_密码") << QRect(41, 188, 245, 38);
        QTest::newRow("separator") << QStringLiteral(u"图形按钮4") << QRect(0, 256, 376, 2);
        QTest::newRow("login button") << QStringLiteral(u"图形按钮_登录") << QRect(212, 272, 75, 38);
        QTest::newRow("footer") << QStringLiteral(u"透明标签5") << QRect(2, 323, 304, 16);
    }
    void controlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        auto* widget = m_window->findChild<QWidget*>(name);
        // QVERIFY2 names the missing widget and stops the slot before the null pointer is used.
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
    }

    void labelsAndBoxesAtTheirCorners_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QString>("text");
        QTest::newRow("remember box") << QStringLiteral(u"选择框1") << QPoint(12, 236) << QString();
        QTest::newRow("remember label") << QStringLiteral(u"透明标签3") << QPoint(30, 230)
                                        << QStringLiteral(u"记住密码");
        QTest::newRow("auto box") << QStringLiteral(u"选择框2") << QPoint(224, 236) << QString();
        QTest::newRow("auto label") << QStringLiteral(u"透明标签4") << QPoint(242, 230) << QStringLiteral(u"自动登录");
        QTest::newRow("register") << QStringLiteral(u"透明标签2") << QPoint(20, 283) << QStringLiteral(u"注    册");
        QTest::newRow("settings") << QStringLiteral(u"透明标签1") << QPoint(140, 283) << QStringLiteral(u"高级设置");
    }
    void labelsAndBoxesAtTheirCorners()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, place);
        QFETCH(QString, text);
        auto* widget = m_window->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->pos(), place);
        // The check-box rows carry empty text, but qobject_cast gives null for a QCheckBox, so
        // only label text is compared.
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        // Each label and box must end within the window's 306-pixel width. For example, the auto
        // label at x 242 can be at most 64 wide.
        QVERIFY(widget->x() + widget->width() <= 306);
    }

    // Right after start, with no connection yet, the window shows the "connecting" status, the
    // grey password placeholder and the NotConnected picture as a valid movie with 20x20 frames.
    void startsLoggedOutWithGreyPlaceholders()
    {
        QVERIFY(m_ui->windows->start({}));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Korvane"));
        QCOMPARE(m_window->size(), QSize(306, 347));
        auto* status = m_window->findChild<QLabel*>(QStringLiteral(u"透明标签6"));
        QCOMPARE(status->text(), QStringLiteral(u"与服务器连接中"));
        auto* password = m_window->findChild<QLineEdit*>(QStringLiteral(u"编辑框_密码"));
        QCOMPARE(password->text(), QStringLiteral(u"请输入密码"));
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(password->palette().color(QPalette::Text), QColor(128, 128, 128));
        auto* picture = m_window->findChild<QLabel*>(QStringLiteral(u"动画物体1"));
        QCOMPARE(picture->property("picture").toInt(), int(StatusPicture::NotConnected));
        QVERIFY(picture->movie() && picture->movie()->isValid());
        QCOMPARE(picture->movie()->currentPixmap().size(), QSize(20, 20));
    }

    // The outline of each box runs all round it, also along the text: the edit box lies on the
    // frame's top and bottom lines and must let them show.
    void boxOutlinesAreWhole_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("user name") << QStringLiteral(u"图形按钮2");
        QTest::newRow("password") << QStringLiteral(u"图形按钮1");
    }
    // The slot grabs the whole window and walks the frame's top and bottom rows pixel by pixel.
    // Every pixel must have one of the two outline colours.
    void boxOutlinesAreWhole()
    {
        QFETCH(QString, frame);
        QVERIFY(m_ui->windows->start({}));
        const QRect box = m_window->findChild<QWidget*>(frame)->geometry();
        const QImage image = m_window->grab().toImage();
        const QList<QRgb> outline{qRgb(0xc8, 0xd2, 0xd2), qRgb(0x14, 0xa0, 0xa0)}; // the frame, the focus frame
        // QRect's bottom() and right() are inclusive. For the user frame (10,142,280,38) that
        // gives rows 142 and 179 and columns 10 to 289.
        for (int y : {box.top(), box.bottom()}) {
            for (int x = box.left(); x <= box.right(); ++x) {
                // The alpha byte is masked off for the message and then forced to opaque, to match
                // qRgb, which always sets alpha to 0xFF.
                const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
                QVERIFY2(outline.contains(pixel | 0xFF000000),
                         qPrintable(QStringLiteral("gap in the outline at %1,%2: #%3")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixel, 6, 16, QLatin1Char('0'))));
            }
        }
    }

    void keeperWritesTheStatusOfAFailedConnect()
    {
        QVERIFY(m_ui->windows->start({}));
        auto* status = m_window->findChild<QLabel*>(QStringLiteral(u"透明标签6"));
        // The keeper's attempt on port 1 fails, and within five seconds the status text shows the
        // failure.
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral(u"连接服务器失败"), 5000);
    }

    void connectedPictureIsAnimated()
    {
        // This slot does not call start. Setting the picture directly is enough to load the
        // animated movie.
        m_window->setStatusPicture(StatusPicture::Connected);
        auto* picture = m_window->findChild<QLabel*>(QStringLiteral(u"动画物体1"));
        QCOMPARE(picture->movie()->frameCount(), 3);
    }

    void rememberedCredentialsAreLoaded()
    {
        // The blank store has to exist before it can be opened and written with the same "_93"
        // argument the client uses.
        QVERIFY(CredentialStore::createBlank(m_ui->filePath(QStringLiteral("config/user.mdb")), "_93"));
        CredentialStore store;
        QCOMPARE(store.open(m_ui->filePath(QStringLiteral("config/user.mdb")), "_93"),
                 CredentialStore::OpenResult::Opened);
        store.write({"user01", "korvane1", true, true});
        // Start-up reads the stored record into the form. A real stored password is shown in
        // Password echo mode, not as the placeholder.
        QVERIFY(m_ui->windows->start({}));
        QCOMPARE(m_window->userNameText(), QStringLiteral("user01"));
        QCOMPARE(m_window->passwordText(), QStringLiteral("korvane1"));
        QVERIFY(m_window->autoLoginTicked());
        auto* password = m_window->findChild<QLineEdit*>(QStringLiteral(u"编辑框_密码"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

private:
    std::unique_ptr<ClientUi> m_ui;
    LoginWindow* m_window = nullptr;
};

QTEST_MAIN(LoginWindowTest)
#include "LoginWindowTest.moc"
