/*
 * Decides whether the login form's state allows automatic login.
 */
#include "accounts/LoginForm.h"

namespace korvane {

bool LoginForm::readyForAutoLogin() const
{
    static const QString userNamePlaceholder = QStringLiteral(u"请输入用户名");
    static const QString passwordPlaceholder = QStringLiteral(u"请输入密码");
    // A box that still shows its placeholder text counts as empty.
    return autoLogin && !userName.isEmpty() && userName != userNamePlaceholder && !password.isEmpty()
           && password != passwordPlaceholder;
}

} // namespace korvane
