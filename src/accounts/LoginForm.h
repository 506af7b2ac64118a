#pragma once

#include <QString>

namespace korvane {

// What the login window's form holds: the texts of its two boxes as they stand (a placeholder
// included) and its two check boxes.
struct LoginForm
{
    QString userName;
    QString password;
    bool rememberPassword = false;
    bool autoLogin = false;

    // Automatic login may go ahead: it is ticked and both boxes hold something other than their
    // placeholders.
    bool readyForAutoLogin() const;

    bool operator==(const LoginForm&) const = default;
};

} // namespace korvane
