#pragma once

#include "wire/Permissions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace korvane {

// A successful login reply: three lines, of which the second is the nickname and the third the
// permission level. Line 1 is not used.
struct LoginReply
{
    QByteArray nickname;
    int permissionLevel = 0;
};

// The reply text of "登录" (or "假" for a logout): a reply when it has exactly three lines.
std::optional<LoginReply> ParseLoginReply(QByteArrayView text);

// The login button's input check on the GBK texts of the two boxes: both at least 6 bytes and
// the user name not the placeholder. Returns the message to show, or nothing when it passes.
std::optional<QString> CheckLoginInput(QByteArrayView userName, QByteArrayView password);

// The login request's payload: user name and password on two lines.
QByteArray LoginPayload(QByteArrayView userName, QByteArrayView password);

// Which of the status bar's pictures shows a permission level: 1 for 999999, 3 for 888888,
// 2 for 10000 to 888887; nothing for any other level (the picture stays as it was).
std::optional<int> PermissionPicture(int level);

} // namespace korvane
