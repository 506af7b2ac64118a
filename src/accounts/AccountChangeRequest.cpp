/*
 * Builds the "改密" request for password and nickname changes, refusing a password change whose
 * input fails the checks. Both paths share changeRequest, which joins the four fields with CRLF
 * under the change-password code.
 */
#include "accounts/AccountChangeRequest.h"

#include "base/CurrentUser.h"
#include "text/Gbk.h"
#include "wire/MessageCodes.h"

#include <QByteArrayList>

namespace korvane {
namespace {

// The minimum is counted in GBK bytes, since the check runs on the encoded password.
constexpr qsizetype kMinimumLength = 6;

OutgoingRequest changeRequest(const QByteArrayList& lines)
{
    return OutgoingRequest{code::kChangePassword.toByteArray(), lines.join("\r\n")};
}

} // namespace

FormOutcome CheckPasswordChange(const PasswordChangeInput& input, const CurrentUser& user)
{
    const QByteArray currentPassword = gbk::encode(input.currentPassword);
    const QByteArray newPassword = gbk::encode(input.newPassword);
    // This is compared before the current password, so a new password equal to the login one is
    // reported even when the current box is wrong.
    if (newPassword == user.password)
        return Refusal{QStringLiteral(u"新密码与当前密码不能相同")};
    if (currentPassword != user.password)
        return Refusal{QStringLiteral(u"当前密码输入错误,请重新输入")};
    if (newPassword.size() < kMinimumLength)
        return Refusal{QStringLiteral(u"密码长度应大于六位,请重新输入")};
    if (input.newPassword != input.newPasswordAgain)
        return Refusal{QStringLiteral(u"二次输入的密码不致,请重新输入")};
    return changeRequest({user.userName, currentPassword, newPassword, gbk::encode(input.nickname)});
}

OutgoingRequest NicknameChangeRequest(const QString& nickname, const CurrentUser& user)
{
    return changeRequest({user.userName, user.password, user.password, gbk::encode(nickname)});
}

} // namespace korvane
