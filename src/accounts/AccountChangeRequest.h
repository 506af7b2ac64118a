#pragma once

#include "accounts/FormOutcome.h"

#include <QString>

namespace korvane {

struct CurrentUser;

// The texts of the account form in password mode, as typed.
struct PasswordChangeInput
{
    QString currentPassword;
    QString newPassword;
    QString newPasswordAgain;
    QString nickname;
};

// Checks a password change in a fixed order and stops at the first failure: a new password
// equal to the login password, a typed current password that differs from it, a new password
// shorter than 6 GBK bytes, and a confirmation that differs. All comparisons are exact. Input
// that passes becomes the "改密" request: user name, the typed current password, the new
// password and the nickname box, one per line.
FormOutcome CheckPasswordChange(const PasswordChangeInput& input, const CurrentUser& user);

// The "改密" request of a nickname change: user name, the login password twice and the new
// nickname as typed. The nickname is not checked; an empty one is sent too.
OutgoingRequest NicknameChangeRequest(const QString& nickname, const CurrentUser& user);

} // namespace korvane
