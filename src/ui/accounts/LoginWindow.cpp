/*
 * Builds the login window and ties its controls to the account session, the connection keeper, the
 * navigator and the prompter. The user and password boxes show grey placeholder texts that the
 * focus handlers swap in and out. Start-up has to call showRemembered, which fills the boxes,
 * syncs the form and only then connects the behaviour, so filling does not count as a user edit.
 * Each change by the user goes to the session through syncForm(true), while login and the final
 * store sync with false. The session's login and logout signals switch the status picture, the
 * boxes' enabled state and the login button's pictures.
 */
#include "ui/accounts/LoginWindow.h"

#include "accounts/AccountSession.h"
#include "accounts/AccountsLog.h"
#include "base/Navigator.h"
#include "base/Prompter.h"
#include "base/Session.h"
#include "base/WindowEndpoint.h"
#include "net/ConnectionKeeper.h"
#include "text/Gbk.h"
#include "ui/accounts/LoginDecor.h"
#include "widgets/ClickableLabel.h"
#include "widgets/DesignPlace.h"
#include "widgets/MoviePicture.h"
#include "widgets/Picture.h"
#include "widgets/PictureButton.h"
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPainter>

namespace korvane {
namespace {

const QColor kPlaceholderGrey(128, 128, 128); // 8421504
const QString kUserNamePlaceholder = QStringLiteral(u"请输入用户名");
const QString kPasswordPlaceholder = QStringLiteral(u"请输入密码");

// Only the Text role of the box's palette changes; its other colours are kept.
void setTextColor(QLineEdit* edit, const QColor& color)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, color);
    edit->setPalette(palette);
}

} // namespace

// Only signals that are not fired by filling the boxes are connected here; the edit behaviour
// waits for connectBehaviour, which showRemembered calls.
LoginWindow::LoginWindow(AccountSession& account, ConnectionKeeper& keeper, Navigator& navigator, Prompter& prompter,
                         QWidget* parent)
    : QWidget(parent),
      m_account(account),
      m_keeper(keeper),
      m_navigator(navigator),
      m_prompter(prompter),
      m_endpoint(new WindowEndpoint(this))
{
    setObjectName(QStringLiteral("LoginWindow"));
    setFixedSize(306, 347);
    KeepOnScreen(this);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/app-icon.png")));
    buildControls();
    setWindowTitle(QStringLiteral("Korvane"));
    connect(m_endpoint, &WindowEndpoint::raiseRequested, this, &LoginWindow::bringToFront);
    connect(&m_keeper, &ConnectionKeeper::statusTextChanged, this, &LoginWindow::setStatusText);
    connect(&m_keeper, &ConnectionKeeper::statusPictureChanged, this, &LoginWindow::setStatusPicture);
    connect(&m_account, &AccountSession::loggedIn, this, &LoginWindow::onLoggedIn);
    connect(&m_account, &AccountSession::loggedInOffline, this, &LoginWindow::onLoggedIn);
    connect(&m_account, &AccountSession::loggedOut, this, &LoginWindow::showLoggedOutLook);
}

// When closeEvent has already run, m_ended is set and the store was written there, so it is not
// written a second time.
LoginWindow::~LoginWindow()
{
    if (!m_ended)
        writeStoreIfChanged();
}

// Behaviour that must not react to the start-up's own filling of the boxes.
void LoginWindow::connectBehaviour()
{
    // The filter is what drives onFocusIn and onFocusOut for these two boxes.
    for (QLineEdit* edit : {m_userNameEdit, m_passwordEdit}) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &LoginWindow::markChanged);
    }
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &LoginWindow::login);
    connect(m_loginButton, &PictureButton::clicked, this, &LoginWindow::login);

    connect(m_rememberBox, &QCheckBox::clicked, this, &LoginWindow::markChanged);
    // Ticking auto-login ticks remember as well; unticking it leaves remember as it is.
    connect(m_autoLoginBox, &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked)
            m_rememberBox->setChecked(true);
        markChanged();
    });
    // setChecked does not emit QCheckBox::clicked, so the label handlers call markChanged
    // themselves.
    connect(m_rememberLabel, &ClickableLabel::pressed, this, [this](Qt::MouseButton button) {
        if (button != Qt::LeftButton)
            return;
        m_rememberBox->setChecked(!m_rememberBox->isChecked());
        markChanged();
    });
    connect(m_autoLoginLabel, &ClickableLabel::pressed, this, [this](Qt::MouseButton button) {
        if (button != Qt::LeftButton)
            return;
        m_autoLoginBox->setChecked(!m_autoLoginBox->isChecked());
        if (m_autoLoginBox->isChecked())
            m_rememberBox->setChecked(true);
        markChanged();
    });

    connect(m_registerLink, &ClickableLabel::pressed, this, [this](Qt::MouseButton button) {
        if (button != Qt::LeftButton)
            return;
        // The register window is opened only while the session reports a connection; otherwise a
        // stop prompt is shown.
        if (!m_account.session().connected()) {
            m_prompter.show(QStringLiteral(u"与服务器未连接,请检查网络"), box::kStop);
            return;
        }
        m_navigator.openRegisterWindow();
    });
    connect(m_settingsLink, &ClickableLabel::pressed, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            m_navigator.openServerSettingsWindow();
    });
}

void LoginWindow::markChanged()
{
    syncForm(true);
}

// The byUser flag is handed to the session unchanged: markChanged passes true, while login and
// writeStoreIfChanged pass false.
void LoginWindow::syncForm(bool byUser)
{
    m_account.setForm(
        {m_userNameEdit->text(), m_passwordEdit->text(), m_rememberBox->isChecked(), m_autoLoginBox->isChecked()},
        byUser);
}

// Events are never consumed here; the handlers only react, and the base class decides the result.
bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (edit == m_userNameEdit || edit == m_passwordEdit)) {
        if (event->type() == QEvent::FocusIn)
            onFocusIn(edit);
        else if (event->type() == QEvent::FocusOut)
            onFocusOut(edit);
    }
    return QWidget::eventFilter(watched, event);
}

void LoginWindow::onFocusIn(QLineEdit* edit)
{
    // The highlight frame moves onto the frame of whichever box took the focus.
    const bool isUser = edit == m_userNameEdit;
    m_focusFrame->move((isUser ? m_userFrame : m_passwordFrame)->pos());
    const QString& placeholder = isUser ? kUserNamePlaceholder : kPasswordPlaceholder;
    // A text equal to the placeholder counts as empty. Once the behaviour is connected, the
    // setText below also fires textChanged and so reaches the form.
    if (edit->text() == placeholder || edit->text().isEmpty()) {
        setTextColor(edit, Qt::black);
        if (!isUser)
            edit->setEchoMode(QLineEdit::Password);
        edit->setText(QString());
    }
}

void LoginWindow::onFocusOut(QLineEdit* edit)
{
    const bool isUser = edit == m_userNameEdit;
    const QString& placeholder = isUser ? kUserNamePlaceholder : kPasswordPlaceholder;
    // An empty box gets its grey placeholder back, and the password box shows it in normal echo so
    // it can be read.
    if (edit->text() == placeholder || edit->text().isEmpty()) {
        setTextColor(edit, kPlaceholderGrey);
        if (!isUser)
            edit->setEchoMode(QLineEdit::Normal);
        edit->setText(placeholder);
    }
}

void LoginWindow::writeStoreIfChanged()
{
    // The form is synced first, so the session compares what the boxes hold now.
    syncForm(false);
    m_account.storeFormIfChanged();
}

void LoginWindow::login()
{
    // The form is synced before pressLogin, so the session logs in with the boxes' current
    // contents.
    syncForm(false);
    m_account.pressLogin();
}

void LoginWindow::onLoggedIn()
{
    // Both loggedIn and loggedInOffline end here.
    showLoggedInLook();
    m_navigator.showMainWindow();
}

void LoginWindow::showLoggedInLook()
{
    setStatusPicture(StatusPicture::LoggedIn);
    m_userNameEdit->setEnabled(false);
    m_passwordEdit->setEnabled(false);
    setLoginButtonLook(true);
}

void LoginWindow::showLoggedOutLook()
{
    setStatusPicture(StatusPicture::LoggedOut);
    setStatusText(QStringLiteral(u"已注销"));
    // The status text and picture follow whether the session is still connected after the logout.
    const bool connected = m_account.session().connected();
    setStatusText(connected ? QStringLiteral(u"连接服务器成功") : QStringLiteral(u"连接服务器失败"));
    setStatusPicture(connected ? StatusPicture::Connected : StatusPicture::NotConnected);
    m_userNameEdit->setEnabled(true);
    m_passwordEdit->setEnabled(true);
    setLoginButtonLook(false);
}

void LoginWindow::setLoginButtonLook(bool logout)
{
    const QString name = logout ? QStringLiteral("logout") : QStringLiteral("login");
    // Both the normal and the hot picture are loaded for the window's current pixel ratio; the
    // property records which look is shown.
    const qreal ratio = devicePixelRatioF();
    m_loginButton->setPictures(
        LoadPicture(QStringLiteral(":/pictures/button-") + name + QStringLiteral(".gif"), ratio),
        LoadPicture(QStringLiteral(":/pictures/button-") + name + QStringLiteral("-hot.gif"), ratio));
    m_loginButton->setProperty("look", name);
}

void LoginWindow::clearPasswordUnlessRemembered()
{
    if (m_rememberBox->isChecked())
        return;
    m_passwordEdit->setText(QString());
    // A box that has the focus stays empty for typing; otherwise the grey placeholder comes back.
    if (!m_passwordEdit->hasFocus())
        onFocusOut(m_passwordEdit);
}

void LoginWindow::takeRegisteredUser(const QString& userName)
{
    m_userNameEdit->setText(userName);
    m_passwordEdit->setText(QString());
}

void LoginWindow::buildControls()
{
    // The background, at 310 × 350, is larger than the 306 × 347 window, so it covers all of it.
    m_background = placeControl(new LoginBackground(this), "动画框1", 0, 0, 310, 350);

    m_statusPicture = placeControl(new MoviePicture(this), "动画物体1", 152, 40, 24, 24);
    m_statusMovie = new QMovie(this);
    m_statusPicture->setMovie(m_statusMovie);

    m_statusText = placeControl(new QLabel(QStringLiteral(u"与服务器连接中"), this), "透明标签6", 24, 1, 232, 16);
    m_statusText->setAttribute(Qt::WA_TranslucentBackground);
    m_statusText->setTextFormat(Qt::PlainText);

    // The frames draw the boxes' outline and white ground; the edits start at x 41, leaving 31
    // pixels after the frame's left edge at 10 for the glyph.
    m_userFrame = placeControl(new PictureButton(this), "图形按钮2", 10, 142, 280, 38);
    m_passwordFrame = placeControl(new PictureButton(this), "图形按钮1", 10, 188, 280, 38);
    for (PictureButton* frame : {m_userFrame, m_passwordFrame}) {
        frame->setFrameColors(QColor(0xc8, 0xd2, 0xd2), Qt::white);
        frame->setIconSize(QSize(18, 18));
        frame->setFocusPolicy(Qt::NoFocus);
    }
    m_userFrame->setIcon(BoxGlyph(false));
    m_passwordFrame->setIcon(BoxGlyph(true));
    // The highlight frame starts over the user frame and ignores the mouse, so clicks go through
    // to the box under it.
    m_focusFrame = placeControl(new PictureButton(this), "图形按钮5", 10, 142, 280, 38);
    m_focusFrame->setFrameColors(QColor(0x14, 0xa0, 0xa0), QColor());
    m_focusFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_focusFrame->setFocusPolicy(Qt::NoFocus);

    // Both boxes start with their placeholder in grey, in normal echo.
    m_userNameEdit = placeControl(new QLineEdit(kUserNamePlaceholder, this), "编辑框_用户名", 41, 142, 245, 38);
    m_passwordEdit = placeControl(new QLineEdit(kPasswordPlaceholder, this), "编辑框_密码", 41, 188, 245, 38);
    for (QLineEdit* edit : {m_userNameEdit, m_passwordEdit}) {
        // No ground of its own: the box lies on its frame's top and bottom lines, which must show
        // beside the text; the frame behind fills it white.
        edit->setFrame(false);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        setTextColor(edit, kPlaceholderGrey);
        edit->setEchoMode(QLineEdit::Normal);
    }

    m_rememberBox = placeControl(new QCheckBox(this), "选择框1", 12, 236);
    m_rememberLabel = placeControl(new ClickableLabel(QStringLiteral(u"记住密码"), this), "透明标签3", 30, 230);
    m_rememberLabel->setMinimumHeight(26);
    m_autoLoginBox = placeControl(new QCheckBox(this), "选择框2", 224, 236);
    m_autoLoginLabel = placeControl(new ClickableLabel(QStringLiteral(u"自动登录"), this), "透明标签4", 242, 230);
    m_autoLoginLabel->setMinimumHeight(26);
    for (QCheckBox* box : {m_rememberBox, m_autoLoginBox})
        box->setFixedSize(box->sizeHint());
    for (ClickableLabel* label : {m_rememberLabel, m_autoLoginLabel}) {
        label->resize(label->sizeHint().width(), 26);
        label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    }

    // The separator is a 2-pixel frame wider than the window, so it runs past both edges.
    m_separator = placeControl(new PictureButton(this), "图形按钮4", 0, 256, 376, 2);
    m_separator->setFrameColors(QColor(), QColor(0xdd, 0xe4, 0xe4));

    m_loginButton = placeControl(new PictureButton(this), "图形按钮_登录", 212, 272, 75, 38);
    setLoginButtonLook(false);
    m_loginButton->setCursor(Qt::PointingHandCursor);

    m_registerLink = placeControl(new ClickableLabel(QStringLiteral(u"注    册"), this), "透明标签2", 20, 283);
    m_settingsLink = placeControl(new ClickableLabel(QStringLiteral(u"高级设置"), this), "透明标签1", 140, 283);
    for (ClickableLabel* link : {m_registerLink, m_settingsLink})
        link->setStyleSheet(QStringLiteral("color: #0b7272;"));

    m_footer = placeControl(new QLabel(this), "透明标签5", 2, 323, 304, 16);

    // The frames stay behind the boxes they surround.
    m_userFrame->lower();
    // Each lower() call sends the widget to the bottom, so the last one lowered, the background,
    // ends up beneath both frames.
    m_passwordFrame->lower();
    m_background->lower();
    // The highlight frame sits just beneath the user box, so it stays above the frames but does
    // not cover the text.
    m_focusFrame->stackUnder(m_userNameEdit);
}

void LoginWindow::showRemembered()
{
    const CredentialRecord& record = m_account.remembered();
    m_userNameEdit->setText(gbk::decode(record.userName));
    // The password box is filled and hidden only when the password is remembered; otherwise it
    // keeps its placeholder.
    if (record.rememberPassword) {
        m_rememberBox->setChecked(true);
        m_passwordEdit->setEchoMode(QLineEdit::Password);
        m_passwordEdit->setText(gbk::decode(record.password));
    }
    if (record.autoLogin)
        m_autoLoginBox->setChecked(true);
    // The sync comes before connectBehaviour, so the session gets the remembered values with
    // byUser false and none of the setText calls above count as edits.
    syncForm(false);
    connectBehaviour();
    setStatusPicture(StatusPicture::NotConnected);
}

void LoginWindow::setStatusText(const QString& text)
{
    m_statusText->setText(text);
}

void LoginWindow::setStatusPicture(StatusPicture picture)
{
    const char* file = nullptr;
    switch (picture) {
    case StatusPicture::Connected:
        file = ":/pictures/status-connected.gif";
        break;
    case StatusPicture::NotConnected:
        file = ":/pictures/status-not-connected.gif";
        break;
    case StatusPicture::LoggedIn:
        file = ":/pictures/status-logged-in.gif";
        break;
    case StatusPicture::LoggedOut:
        file = ":/pictures/status-logged-out.gif";
        break;
    }
    m_statusMovie->stop();
    const QString path = QString::fromLatin1(file);
    // PictureFile may return another file for the screen's ratio; a file other than the given path
    // has its frames drawn at ratio 2.
    const QString chosen = PictureFile(path, devicePixelRatioF());
    m_statusMovie->setFileName(chosen);
    m_statusPicture->setFrameRatio(chosen == path ? 1.0 : 2.0);
    m_statusPicture->setProperty("picture", static_cast<int>(picture));
    m_statusMovie->start();
}

QString LoginWindow::userNameText() const
{
    return m_userNameEdit->text();
}

QString LoginWindow::passwordText() const
{
    return m_passwordEdit->text();
}

bool LoginWindow::autoLoginTicked() const
{
    return m_autoLoginBox->isChecked();
}

int LoginWindow::endpointToken() const
{
    return m_endpoint->token();
}

void LoginWindow::bringToFront()
{
    qCInfo(lcAccounts) << "window raised at the request of a second start";
    // A hidden window stays hidden; only the request is logged.
    if (isHidden())
        return;
    // Only the minimized bit is cleared; the other state bits are kept.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // m_ended makes the store write and the closing signal happen only once, and tells the
    // destructor to skip its write.
    if (!m_ended) {
        m_ended = true;
        writeStoreIfChanged();
        emit closing();
    }
}

} // namespace korvane
