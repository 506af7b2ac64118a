/*
 * Checks account texts as GBK bytes, and each check tests the length first and then the content,
 * returning the first failing reason or an empty string. The helpers that look for particular
 * characters step one GBK character at a time with gbk::charLength, so an ASCII test never matches
 * the trail byte of a double-byte character, while hasControl looks at raw bytes.
 */
#include "handlers/AccountRules.h"

#include "text/Gbk.h"
#include "text/GbkValidity.h"
#include "text/Trim.h"

namespace korvane::server::AccountRules {
namespace {

// Scans raw bytes, not characters: any byte below 0x20 or equal to 0x7F counts, so a tab (0x09) or
// a line feed (0x0A) anywhere rejects the text.
bool hasControl(QByteArrayView text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

bool hasAnyOf(QByteArrayView text, QByteArrayView forbidden)
{
    // The forbidden characters are ASCII, which never occurs inside a GBK double-byte
    // character below 0x40; '[' ']' '_' '|' can be trail bytes, so step by characters.
    qsizetype i = 0;
    while (i < text.size()) {
        // The count of bytes left is passed so the length can be judged near the end; the loop
        // advances only by what charLength returns, so it must be at least 1.
        const int length = gbk::charLength(text.data() + i, text.size() - i);
        if (length == 1 && forbidden.contains(text[i]))
            return true;
        i += length;
    }
    return false;
}

bool hasFullWidthBlank(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const int length = gbk::charLength(text.data() + i, text.size() - i);
        // Only a whole two-byte character A1 A1 (the GBK ideographic space) matches; stepping by
        // characters keeps a trail byte A1 followed by a lead byte A1 from matching.
        if (length == 2 && static_cast<unsigned char>(text[i]) == 0xA1
            && static_cast<unsigned char>(text[i + 1]) == 0xA1)
            return true;
        i += length;
    }
    return false;
}

} // namespace

QString checkUserName(QByteArrayView name)
{
    // Sizes are bytes, so a name made only of double-byte characters holds 3 to 16 of them.
    if (name.size() < 6 || name.size() > 32)
        return QStringLiteral("用户名长度应为6到32个字节");
    // Half a double-byte character at the end would merge with the next name of every list.
    if (hasControl(name) || !gbk::IsWholeText(name))
        return QStringLiteral("用户名含有控制字符或不完整的汉字");
    if (hasAnyOf(name, " ,\"_|[]") || hasFullWidthBlank(name))
        return QStringLiteral("用户名不可包含空格、逗号、引号、下划线、竖线或方括号");
    return {};
}

QString checkPassword(QByteArrayView password)
{
    if (password.size() < 6 || password.size() > 64)
        return QStringLiteral("密码长度应为6到64个字节");
    if (hasControl(password) || hasAnyOf(password, " ,\"_"))
        return QStringLiteral("密码不可包含空格、逗号、引号或下划线");
    return {};
}

QString checkNickname(QByteArrayView nickname)
{
    // Trim only decides emptiness; the length and control checks see the untrimmed text, so 31
    // bytes of name plus two leading blanks (33 bytes) are refused.
    if (Trim(nickname).isEmpty())
        return QStringLiteral("昵称不能为空");
    if (nickname.size() > 32)
        return QStringLiteral("昵称不能超过32个字节");
    if (hasControl(nickname))
        return QStringLiteral("昵称不可包含控制字符");
    return {};
}

QString checkQq(QByteArrayView qq)
{
    if (qq.size() > 15)
        return QStringLiteral("QQ号不能超过15位");
    // An empty number passes, since the loop has nothing to reject; a GBK byte fails whether char
    // is signed (below '0') or unsigned (above '9').
    for (const char c : qq) {
        if (c < '0' || c > '9')
            return QStringLiteral("QQ号只能由数字组成");
    }
    return {};
}

} // namespace korvane::server::AccountRules
