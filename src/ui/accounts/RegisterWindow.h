#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace korvane {

class AccountSession;
class CaptionLabel;

// Creates an account on the server: user name, password twice, nickname and QQ number are
// checked here and sent in one "注册" request. A refused input is shown with a stop icon and
// the window stays open with its contents; after the request it emits registered() and closes
// (accepted). Meant to be opened modally over the login window while connected.
class RegisterWindow : public QDialog
{
    Q_OBJECT

public:
    explicit RegisterWindow(AccountSession& account, QWidget* parent = nullptr);

    // Checks the form and, when it passes, sends it and closes; what the register button and
    // Enter in the QQ number box do.
    void submit();

signals:
    // The request was sent for `userName` (as typed): the login window takes it as its user
    // name and empties its password. The window closes right after; a slot that wants it gone
    // uses deleteLater().
    void registered(const QString& userName);

private:
    void buildControls();

    AccountSession& m_account;

    CaptionLabel* m_captions = nullptr;       // 透明标签1
    QLineEdit* m_userNameEdit = nullptr;      // 编辑框1
    QLineEdit* m_passwordEdit = nullptr;      // 编辑框2
    QLineEdit* m_passwordAgainEdit = nullptr; // 编辑框3
    QLineEdit* m_nicknameEdit = nullptr;      // 编辑框4
    QLineEdit* m_qqNumberEdit = nullptr;      // 编辑框5
    QPushButton* m_registerButton = nullptr;  // 按钮_注册
};

} // namespace korvane
