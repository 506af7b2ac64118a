#include "accounts/RegistrationRequest.h"

#include "text/Gbk.h"
#include "text/Trim.h"
#include "wire/MessageCodes.h"

#include <QByteArrayList>

namespace korvane {
namespace {

constexpr qsizetype kMinimumLength = 6;

// The characters the server cannot take in a user name or password. They are looked for as
// characters, not bytes: "_" is also the trail byte of some double-byte characters.
bool hasForbiddenCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c == u',' || c == u'"' || c == u' ' || c == u'_')
            return true;
    }
    return false;
}

} // namespace

FormOutcome CheckRegistration(const RegistrationInput& input, bool connected)
{
    if (!connected)
        return Refusal{QStringLiteral(u"与服务器未连接,请检查网络")};
    if (input.userName.isEmpty() || input.password.isEmpty())
        return Refusal{QStringLiteral(u"请输入注册用户名或密码")};
    if (input.password != input.passwordAgain)
        return Refusal{QStringLiteral(u"二次输入的密码不一致,请重新输入")};

    const QByteArray userName = gbk::encode(input.userName);
    const QByteArray password = gbk::encode(input.password);
    if (userName.size() < kMinimumLength || password.size() < kMinimumLength)
        return Refusal{QStringLiteral(u"用户名和密码长度应大于六位")};
    if (hasForbiddenCharacter(input.userName) || hasForbiddenCharacter(input.password))
        return Refusal{QStringLiteral(u"用户名或密码不可用,不能为空或存在以下特殊字符\r\n,\r\n\"\r\n \r\n_")};

    const QByteArray nickname = gbk::encode(input.nickname);
    if (Trim(nickname).isEmpty())
        return Refusal{QStringLiteral(u"昵称不能为空")};

    const QByteArrayList lines{userName, password, nickname, gbk::encode(input.qqNumber)};
    return OutgoingRequest{code::kRegister.toByteArray(), lines.join("\r\n")};
}

} // namespace korvane
