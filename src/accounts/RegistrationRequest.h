#pragma once

#include "accounts/FormOutcome.h"

#include <QString>

namespace korvane {

// The texts of the registration form, as typed.
struct RegistrationInput
{
    QString userName;
    QString password;
    QString passwordAgain;
    QString nickname;
    QString qqNumber;
};

// Checks a registration in a fixed order and stops at the first failure: the connection, an
// empty user name or password, a confirmation that differs, a user name or password shorter
// than 6 GBK bytes, a comma, double quote, blank or underscore in either, and a nickname that
// is blank once trimmed. Input that passes becomes the "注册" request: user name, password,
// nickname and QQ number as typed, one per line. The QQ number is not checked.
FormOutcome CheckRegistration(const RegistrationInput& input, bool connected);

} // namespace korvane
