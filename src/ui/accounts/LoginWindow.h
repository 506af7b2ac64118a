#pragma once

#include "net/StatusPicture.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMovie;

namespace korvane {

class AccountSession;
class ConnectionKeeper;
class Navigator;
class Prompter;
class ClickableLabel;
class MoviePicture;
class PictureButton;
class WindowEndpoint;

// The first window. It lives for the whole run; closing it ends the program. It shows and
// edits the account session's login form and shows the connection status the keeper announces.
class LoginWindow : public QWidget
{
    Q_OBJECT

public:
    LoginWindow(AccountSession& account, ConnectionKeeper& keeper, Navigator& navigator, Prompter& prompter,
                QWidget* parent = nullptr);
    ~LoginWindow() override;

    // After the start-up: the remembered credentials in the boxes, the not-connected picture.
    // From then on what the user changes is the form's.
    void showRemembered();

    void setStatusText(const QString& text);
    void setStatusPicture(StatusPicture picture);
    QString userNameText() const;
    QString passwordText() const;
    bool autoLoginTicked() const;

    int endpointToken() const;

    // The login button.
    void login();
    // Empties the password box unless the password is to be remembered (a switch of account).
    void clearPasswordUnlessRemembered();
    // Puts a user name into the box and empties the password box (after a registration).
    void takeRegisteredUser(const QString& userName);

signals:
    // The window closes: the program ends.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectBehaviour();
    void bringToFront();
    void writeStoreIfChanged();
    void showLoggedInLook();
    void showLoggedOutLook();
    void setLoginButtonLook(bool logout);
    void onFocusIn(QLineEdit* edit);
    void onFocusOut(QLineEdit* edit);
    void markChanged();
    void syncForm(bool byUser);
    void onLoggedIn();

    AccountSession& m_account;
    ConnectionKeeper& m_keeper;
    Navigator& m_navigator;
    Prompter& m_prompter;
    WindowEndpoint* m_endpoint = nullptr;
    QMovie* m_statusMovie = nullptr;

    QWidget* m_background = nullptr;            // 动画框1
    MoviePicture* m_statusPicture = nullptr;    // 动画物体1
    QLabel* m_statusText = nullptr;             // 透明标签6
    PictureButton* m_userFrame = nullptr;       // 图形按钮2
    PictureButton* m_passwordFrame = nullptr;   // 图形按钮1
    PictureButton* m_focusFrame = nullptr;      // 图形按钮5
    QLineEdit* m_userNameEdit = nullptr;        // 编辑框_用户名
    QLineEdit* m_passwordEdit = nullptr;        // 编辑框_密码
    QCheckBox* m_rememberBox = nullptr;         // 选择框1
    ClickableLabel* m_rememberLabel = nullptr;  // 透明标签3
    QCheckBox* m_autoLoginBox = nullptr;        // 选择框2
    ClickableLabel* m_autoLoginLabel = nullptr; // 透明标签4
    PictureButton* m_separator = nullptr;       // 图形按钮4
    PictureButton* m_loginButton = nullptr;     // 图形按钮_登录
    ClickableLabel* m_registerLink = nullptr;   // 透明标签2
    ClickableLabel* m_settingsLink = nullptr;   // 透明标签1
    QLabel* m_footer = nullptr;                 // 透明标签5
    bool m_ended = false;
};

} // namespace korvane
