#pragma once

#include <QByteArray>

namespace korvane {

// The logged-in user. Never cleared: after a logout it keeps its values until the next login.
struct CurrentUser
{
    QByteArray userName;
    QByteArray password;
    QByteArray nickname;
    int permissionLevel = 0;
};

} // namespace korvane
