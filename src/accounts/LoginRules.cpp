/*
 * Login rules without side effects: reading the login reply, checking and packing the typed
 * credentials, and choosing the status picture for a permission level.
 */
#include "accounts/LoginRules.h"

#include "text/Gbk.h"
#include "text/SplitText.h"
#include "text/TextToInteger.h"
#include "wire/Separators.h"

namespace korvane {

std::optional<LoginReply> ParseLoginReply(QByteArrayView text)
{
    const QList<QByteArrayView> lines = SplitText(text, separator::kLine);
    // Any other line count, including an empty reply, gives no reply at all.
    if (lines.size() != 3)
        return std::nullopt;
    return LoginReply{lines[1].toByteArray(), TextToInteger(lines[2])};
}

std::optional<QString> CheckLoginInput(QByteArrayView userName, QByteArrayView password)
{
    static const QByteArray placeholder = gbk::encode(u"请输入用户名");
    // Sizes are in GBK bytes, so a user name of three double-byte characters (6 bytes) passes.
    if (userName.size() < 6 || password.size() < 6 || userName == placeholder)
        return QStringLiteral(u"用户名或密码输入不完整");
    return std::nullopt;
}

QByteArray LoginPayload(QByteArrayView userName, QByteArrayView password)
{
    QByteArray payload;
    payload.reserve(userName.size() + password.size() + 2);
    payload.append(userName).append(separator::kLine).append(password);
    return payload;
}

std::optional<int> PermissionPicture(int level)
{
    if (level == kAdministratorLevel)
        return 1;
    if (level == kAuditorLevel)
        return 3;
    // The administrator and auditor levels are tested first, and the staff range stops just below
    // the auditor level.
    if (level >= kLowestStaffLevel && level < kAuditorLevel)
        return 2;
    return std::nullopt;
}

} // namespace korvane
