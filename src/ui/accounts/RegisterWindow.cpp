/*
 * Builds a fixed-size registration dialog with five single-line boxes and a register button.
 * Submitting collects the boxes into one RegistrationInput for the account session; a refused
 * input keeps the dialog open, while success announces the user name and closes it as accepted.
 */
#include "ui/accounts/RegisterWindow.h"

#include "accounts/AccountSession.h"
#include "accounts/RegistrationRequest.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DesignPlace.h"
#include "widgets/ScreenFit.h"
#include "widgets/SingleLineValidator.h"

#include <QLineEdit>
#include <QPushButton>

namespace korvane {

RegisterWindow::RegisterWindow(AccountSession& account, QWidget* parent) : QDialog(parent), m_account(account)
{
    setObjectName(QStringLiteral("RegisterWindow"));
    setWindowTitle(QStringLiteral(u"注册"));
    setFixedSize(268, 286);
    KeepOnScreen(this);
    buildControls();
}

void RegisterWindow::buildControls()
{
    // Three line breaks follow each caption so it lands beside its box; the boxes step by 35
    // pixels at 6, 41, 76 and 111, and the last one at 149.
    m_captions = placeControl(
        new CaptionLabel(QStringLiteral(u"  用户名：\r\n\r\n\r\n  密  码：\r\n\r\n\r\n确认密码：\r\n\r\n\r\n"
                                        u"  昵  称：\r\n\r\n\r\n  QQ  号："),
                         this),
        "透明标签1", 12, 13, 64, 176);
    m_userNameEdit = placeControl(new QLineEdit(this), "编辑框1", 68, 6, 152, 26);
    m_passwordEdit = placeControl(new QLineEdit(this), "编辑框2", 68, 41, 152, 26);
    m_passwordAgainEdit = placeControl(new QLineEdit(this), "编辑框3", 68, 76, 152, 26);
    m_nicknameEdit = placeControl(new QLineEdit(this), "编辑框4", 68, 111, 152, 26);
    m_qqNumberEdit = placeControl(new QLineEdit(this), "编辑框5", 68, 149, 152, 26);
    m_registerButton =
        placeControl(new QPushButton(QStringLiteral(u"注  册(&R)"), this), "按钮_注册", 68, 200, 152, 32);
    for (QLineEdit* edit : {m_userNameEdit, m_passwordEdit, m_passwordAgainEdit, m_nicknameEdit, m_qqNumberEdit})
        edit->setValidator(new SingleLineValidator(edit));

    // Passwords are typed hidden.
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordAgainEdit->setEchoMode(QLineEdit::Password);

    // Enter registers only from the last box; in the others it does nothing.
    m_registerButton->setAutoDefault(false);
    connect(m_registerButton, &QPushButton::clicked, this, &RegisterWindow::submit);
    // Enter in the QQ box submits the same way as the button.
    connect(m_qqNumberEdit, &QLineEdit::returnPressed, this, &RegisterWindow::submit);
}

void RegisterWindow::submit()
{
    const RegistrationInput input{m_userNameEdit->text(), m_passwordEdit->text(), m_passwordAgainEdit->text(),
                                  m_nicknameEdit->text(), m_qqNumberEdit->text()};
    // registered is emitted before accept, so receivers get the user name while the dialog is
    // still open.
    if (!m_account.registerUser(input))
        return;
    emit registered(input.userName);
    accept();
}

} // namespace korvane
