#pragma once

#include "net/ConnectionKeeper.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMovie;

namespace korvane {

class Client;
class Navigator;
class ClickableLabel;
class MoviePicture;
class PictureButton;
class WindowEndpoint;

// The first window. It lives for the whole run; closing it ends the program. Its creation runs
// the start-up, and it shows the connection status that the keeper writes.
class LoginWindow : public QWidget, public KeeperView
{
    Q_OBJECT

public:
    LoginWindow(Client& client, Navigator& navigator, QWidget* parent = nullptr);
    ~LoginWindow() override;

    // The creation handler: start-up, then the remembered credentials, the status picture and
    // the keeper. Returns false when the process is to end at once (a second start, or a
    // store that cannot be opened).
    // `launchDirectory` resolves a relative file argument; `desktopDataHome` receives the share
    // action's file-manager entries on Linux desktops (empty: none written).
    bool startUp(const QStringList& arguments, const QString& launchDirectory = {},
                 const QString& desktopDataHome = {});

    // KeeperView
    void setStatusText(const QString& text) override;
    void setStatusPicture(StatusPicture picture) override;
    QString userNameText() const override;
    QString passwordText() const override;
    bool autoLoginTicked() const override;

    int endpointToken() const;

    // The login button.
    void login();
    // Empties the password box unless the password is to be remembered (a switch of account).
    void clearPasswordUnlessRemembered();
    // Puts a user name into the box and empties the password box (after a registration).
    void takeRegisteredUser(const QString& userName);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectBehaviour();
    void loadCredentials();
    void bringToFront();
    void writeStoreIfChanged();
    void showLoggedInLook();
    void showLoggedOutLook();
    void setLoginButtonLook(bool logout);
    void onFocusIn(QLineEdit* edit);
    void onFocusOut(QLineEdit* edit);
    void markChanged();
    void onLoggedIn();

    Client& m_client;
    Navigator& m_navigator;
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
