#pragma once

#include <QByteArrayView>
#include <QString>

namespace korvane::server {

// The rules for account texts (GBK). Each check returns an empty text when the input is
// acceptable, else the reason to show the user.
//
// A user name is 6 to 32 bytes of printable characters without blanks, commas, double quotes,
// underscores, bars or square brackets (the bar separates recipients and brackets open the
// payload separators). A password is 6 to 64 bytes without control characters, blanks, commas,
// double quotes or underscores. A nickname is 1 to 32 bytes without control characters and not
// blank. A QQ number is empty or up to 15 digits.
namespace AccountRules {

QString checkUserName(QByteArrayView name);
QString checkPassword(QByteArrayView password);
QString checkNickname(QByteArrayView nickname);
QString checkQq(QByteArrayView qq);

} // namespace AccountRules
} // namespace korvane::server
