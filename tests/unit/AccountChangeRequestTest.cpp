/*
 * Checks the password-change and nickname-change forms against one fixed logged-in user. Each
 * password case runs CheckPasswordChange and expects either the named refusal or a 改密 request
 * whose payload joins the account, the typed current password, the new password and the nickname
 * with CRLF, all in GBK. The case table fixes the order of the checks: a new password equal to the
 * login password is refused first, then a wrong current password, then a new password under six
 * GBK bytes, then a confirmation that differs.
 */
#include "accounts/AccountChangeRequest.h"

#include "TestText.h"
#include "base/CurrentUser.h"

#include <gtest/gtest.h>

using korvane::CheckPasswordChange;
using korvane::NicknameChangeRequest;
using korvane::OutgoingRequest;
using korvane::PasswordChangeInput;
using korvane::Refusal;

namespace {

const char16_t* const kSameAsCurrent = u"新密码与当前密码不能相同";
const char16_t* const kWrongCurrent = u"当前密码输入错误,请重新输入";
const char16_t* const kTooShort = u"密码长度应大于六位,请重新输入";
const char16_t* const kMismatch = u"二次输入的密码不致,请重新输入";

// The logged-in user of every case: its password holds double-byte characters, so the typed
// texts must be compared with it as GBK bytes.
korvane::CurrentUser loggedInUser()
{
    return {"user01", g(u"旧密码1"), g(u"老张"), 10001};
}

// One row of the table; its name becomes the test's name through the instantiation lambda, so each
// name must be unique and made only of letters, digits and underscores.
struct PasswordCase
{
    const char* name;
    const char16_t* currentPassword;
    const char16_t* newPassword;
    const char16_t* newPasswordAgain;
    const char16_t* refusal; // nullptr: accepted
};

// gtest prints a failing parameter with this; only the name is printed, not the wide password
// strings.
void PrintTo(const PasswordCase& c, std::ostream* os)
{
    *os << c.name;
}

class PasswordChangeTest : public testing::TestWithParam<PasswordCase>
{};

TEST_P(PasswordChangeTest, ChecksInOrderThenSendsTheTypedPasswords)
{
    const PasswordCase& c = GetParam();
    const PasswordChangeInput input{QString::fromUtf16(c.currentPassword), QString::fromUtf16(c.newPassword),
                                    QString::fromUtf16(c.newPasswordAgain), QStringLiteral(u"新昵称")};
    const korvane::FormOutcome outcome = CheckPasswordChange(input, loggedInUser());
    if (c.refusal) {
        const auto* refusal = std::get_if<Refusal>(&outcome);
        ASSERT_TRUE(refusal) << "sent instead of refused";
        EXPECT_EQ(refusal->message.toStdString(), QString::fromUtf16(c.refusal).toStdString());
        return;
    }
    const auto* request = std::get_if<OutgoingRequest>(&outcome);
    ASSERT_TRUE(request) << std::get<Refusal>(outcome).message.toStdString();
    EXPECT_EQ(request->code, g(u"改密"));
    EXPECT_EQ(request->payload,
              "user01\r\n" + g(c.currentPassword) + "\r\n" + g(c.newPassword) + "\r\n" + g(u"新昵称"));
}

const PasswordCase kPasswordCases[] = {
    {"NewEqualsCurrent", u"旧密码1", u"旧密码1", u"旧密码1", kSameAsCurrent},
    {"NewEqualsCurrentBeforeWrongCurrent", u"wrong!", u"旧密码1", u"x", kSameAsCurrent},
    {"WrongCurrent", u"wrong!", u"newpass1", u"newpass1", kWrongCurrent},
    {"CurrentWithATrailingBlank", u"旧密码1 ", u"newpass1", u"newpass1", kWrongCurrent},
    {"WrongCurrentBeforeLength", u"", u"abc", u"abc", kWrongCurrent},
    {"EmptyNew", u"旧密码1", u"", u"", kTooShort},
    {"NewOfFiveBytes", u"旧密码1", u"abcde", u"abcde", kTooShort},
    {"NewOfFiveGbkBytes", u"旧密码1", u"新密a", u"新密a", kTooShort},
    {"LengthBeforeMismatch", u"旧密码1", u"abcde", u"vwxyz", kTooShort},
    {"ConfirmationDiffers", u"旧密码1", u"newpass1", u"newpass2", kMismatch},
    {"ConfirmationDiffersInCaseOnly", u"旧密码1", u"newpass1", u"NEWPASS1", kMismatch},
    {"NewOfSixBytes", u"旧密码1", u"abcdef", u"abcdef", nullptr},
    {"NewOfSixGbkBytesInThreeCharacters", u"旧密码1", u"新密码", u"新密码", nullptr},
    {"NewWithABlank", u"旧密码1", u"new pass", u"new pass", nullptr},
};

INSTANTIATE_TEST_SUITE_P(PasswordChange, PasswordChangeTest, testing::ValuesIn(kPasswordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The login password fills both password fields, and the nickname is sent untrimmed; an empty
// nickname leaves the payload ending in CRLF.
TEST(NicknameChange, SendsTheLoginPasswordTwiceAndTheNicknameAsTyped)
{
    const korvane::CurrentUser user = loggedInUser();
    const struct
    {
        QString nickname;
        QByteArray payload;
    } cases[] = {
        {QStringLiteral(u" 小张 "), "user01\r\n" + g(u"旧密码1") + "\r\n" + g(u"旧密码1") + "\r\n" + g(u" 小张 ")},
        {QString(), "user01\r\n" + g(u"旧密码1") + "\r\n" + g(u"旧密码1") + "\r\n"},
    };
    for (const auto& c : cases) {
        const OutgoingRequest request = NicknameChangeRequest(c.nickname, user);
        EXPECT_EQ(request.code, g(u"改密"));
        EXPECT_EQ(request.payload, c.payload);
    }
}

} // namespace
