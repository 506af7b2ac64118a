#pragma once

#include <QByteArray>

namespace korvane {

// A login on this computer while the server cannot be reached, against what the user's last
// online login here left. The account feature asks it when the login button is pressed without
// a connection.
class OfflineLogin
{
public:
    enum class Result {
        LoggedIn,      // the session is offline now, with the saved nickname and level
        WrongPassword, // the password is not the one of the last online login here
        NothingSaved,  // the user never logged in online on this computer
    };

    virtual ~OfflineLogin() = default;
    virtual Result logInOffline(const QByteArray& userName, const QByteArray& password) = 0;
};

} // namespace korvane
