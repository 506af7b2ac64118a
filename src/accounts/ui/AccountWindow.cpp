/*
 * A dialog that changes the password and nickname, or only the nickname in nickname mode. The
 * constructor builds controls at fixed positions and fills the nickname from the user record. When
 * the record's state asks for nickname mode, it also disables the password boxes. On confirm, the
 * window builds the matching request from the boxes and the user record and hands it to CarryOut,
 * which shows a refusal or sends the request. A nickname change always closes the window; a
 * password change closes it only once the request is sent.
 */
#include "accounts/ui/AccountWindow.h"

#include "accounts/AccountChangeRequest.h"
#include "core/Client.h"
#include "text/Gbk.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DesignPlace.h"
#include "widgets/ScreenFit.h"
#include "widgets/SingleLineValidator.h"

#include <QLineEdit>
#include <QPushButton>

namespace korvane {

// Delegates to the second constructor with the client's own sender; that constructor also accepts
// any other sender.
AccountWindow::AccountWindow(Client& client, QWidget* parent) : AccountWindow(client, client.sender, parent) {}

// m_nicknameMode is read once here, so a later change to the record's state does not affect a
// window that is already open.
AccountWindow::AccountWindow(Client& client, Sender& sender, QWidget* parent)
    : QDialog(parent), m_client(client), m_sender(sender), m_nicknameMode(client.records.state.nicknameMode)
{
    setObjectName(QStringLiteral("AccountWindow"));
    setWindowTitle(QStringLiteral(u"修改密码"));
    setFixedSize(300, 241);
    KeepOnScreen(this);
    // The controls must exist before the nickname text is set and before nickname mode changes
    // them.
    buildControls();
    m_nicknameEdit->setText(gbk::decode(m_client.records.user.nickname));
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
    // Each box gets its own validator, parented to that box.
    for (QLineEdit* edit : {m_currentPasswordEdit, m_newPasswordEdit, m_newPasswordAgainEdit, m_nicknameEdit})
        edit->setValidator(new SingleLineValidator(edit));

    // Passwords are typed hidden.
    for (QLineEdit* edit : {m_currentPasswordEdit, m_newPasswordEdit, m_newPasswordAgainEdit})
        edit->setEchoMode(QLineEdit::Password);

    // Enter in a box does nothing; the buttons act only when clicked or pressed with their keys.
    m_confirmButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    connect(m_confirmButton, &QPushButton::clicked, this, &AccountWindow::confirm);
    // Cancel closes the window without sending anything.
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
    // Focus goes to the only box that still takes input.
    m_nicknameEdit->setFocus();
}

void AccountWindow::confirm()
{
    // In nickname mode the window closes whatever the outcome, even after a refusal has been
    // shown.
    if (m_nicknameMode) {
        CarryOut(NicknameChangeRequest(m_nicknameEdit->text(), m_client.records.user), m_client.prompter, m_sender);
        accept();
        return;
    }
    const PasswordChangeInput input{m_currentPasswordEdit->text(), m_newPasswordEdit->text(),
                                    m_newPasswordAgainEdit->text(), m_nicknameEdit->text()};
    // On a refusal the window stays open with everything that was typed.
    if (CarryOut(CheckPasswordChange(input, m_client.records.user), m_client.prompter, m_sender))
        accept();
}

} // namespace korvane
