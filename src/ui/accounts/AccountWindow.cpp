#include "ui/accounts/AccountWindow.h"

#include "accounts/AccountChangeRequest.h"
#include "accounts/AccountSession.h"
#include "base/Session.h"
#include "text/Gbk.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DesignPlace.h"
#include "widgets/ScreenFit.h"
#include "widgets/SingleLineValidator.h"

#include <QLineEdit>
#include <QPushButton>

namespace korvane {

AccountWindow::AccountWindow(AccountSession& account, bool nicknameMode, QWidget* parent)
    : QDialog(parent), m_account(account), m_nicknameMode(nicknameMode)
{
    setObjectName(QStringLiteral("AccountWindow"));
    setWindowTitle(QStringLiteral(u"修改密码"));
    setFixedSize(300, 241);
    KeepOnScreen(this);
    buildControls();
    m_nicknameEdit->setText(gbk::decode(m_account.session().user().nickname));
    if (m_nicknameMode)
        enterNicknameMode();
}

void AccountWindow::buildControls()
{
    // The nickname box sits closer to the box above it than the others do; a step of 11.5
    // pixels keeps all four captions beside their boxes.
    m_captions = placeControl(
        new CaptionLabel(QStringLiteral(u"当前密码：\r\n\r\n\r\n新密码：\r\n\r\n\r\n确认新密码：\r\n\r\n\r\n昵称："),
                         this, 11.5),
        "透明标签1", 16, 24, 80, 136);
    m_currentPasswordEdit = placeControl(new QLineEdit(this), "编辑框1", 88, 16, 160, 24);
    m_newPasswordEdit = placeControl(new QLineEdit(this), "编辑框2", 88, 52, 160, 24);
    m_newPasswordAgainEdit = placeControl(new QLineEdit(this), "编辑框3", 88, 88, 160, 24);
    m_nicknameEdit = placeControl(new QLineEdit(this), "编辑框4", 88, 120, 160, 24);
    m_confirmButton = placeControl(new QPushButton(QStringLiteral(u"确定(&E)"), this), "按钮1", 64, 174, 80, 24);
    m_cancelButton = placeControl(new QPushButton(QStringLiteral(u"取消(&N)"), this), "按钮2", 160, 174, 80, 24);
    for (QLineEdit* edit : {m_currentPasswordEdit, m_newPasswordEdit, m_newPasswordAgainEdit, m_nicknameEdit})
        edit->setValidator(new SingleLineValidator(edit));

    // Passwords are typed hidden.
    for (QLineEdit* edit : {m_currentPasswordEdit, m_newPasswordEdit, m_newPasswordAgainEdit})
        edit->setEchoMode(QLineEdit::Password);

    // Enter in a box does nothing; the buttons act only when clicked or pressed with their keys.
    m_confirmButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    connect(m_confirmButton, &QPushButton::clicked, this, &AccountWindow::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void AccountWindow::enterNicknameMode()
{
    setWindowTitle(QStringLiteral(u"修改昵称"));
    // The password boxes show a fixed text in plain sight and take no input.
    for (QLineEdit* edit : {m_currentPasswordEdit, m_newPasswordEdit, m_newPasswordAgainEdit}) {
        edit->setEnabled(false);
        edit->setEchoMode(QLineEdit::Normal);
        edit->setText(QStringLiteral(u"**我不知道**"));
    }
    m_nicknameEdit->setFocus();
}

void AccountWindow::confirm()
{
    if (m_nicknameMode) {
        m_account.changeNickname(m_nicknameEdit->text());
        accept();
        return;
    }
    const PasswordChangeInput input{m_currentPasswordEdit->text(), m_newPasswordEdit->text(),
                                    m_newPasswordAgainEdit->text(), m_nicknameEdit->text()};
    if (m_account.changePassword(input))
        accept();
}

} // namespace korvane
