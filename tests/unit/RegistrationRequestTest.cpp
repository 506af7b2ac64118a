/*
 * CheckRegistration takes the five form fields and whether the client is connected, and returns
 * either a Refusal carrying the message of the first rule broken or an OutgoingRequest under the
 * registration code. The case table fixes the order of the checks: connection, empty user name or
 * password, mismatched confirmation, length, forbidden characters, then an empty nickname. Length
 * counts encoded bytes rather than characters, as the cases with Chinese names show. An accepted
 * request carries user name, password, nickname and QQ number joined by CRLF, and leaves out the
 * confirmation.
 */
#include "accounts/RegistrationRequest.h"

#include "TestText.h"
#include "wire/MessageCodes.h"

#include <gtest/gtest.h>

using korvane::CheckRegistration;
using korvane::OutgoingRequest;
using korvane::Refusal;
using korvane::RegistrationInput;

namespace {

const char16_t* const kNotConnected = u"与服务器未连接,请检查网络";
const char16_t* const kEmpty = u"请输入注册用户名或密码";
const char16_t* const kMismatch = u"二次输入的密码不一致,请重新输入";
const char16_t* const kTooShort = u"用户名和密码长度应大于六位";
// The message puts each forbidden character, the blank among them, on its own CRLF-separated line.
const char16_t* const kForbidden = u"用户名或密码不可用,不能为空或存在以下特殊字符\r\n,\r\n\"\r\n \r\n_";
const char16_t* const kNoNickname = u"昵称不能为空";

struct RegistrationCase
{
    const char* name;
    bool connected;
    const char16_t* userName;
    const char16_t* password;
    const char16_t* passwordAgain;
    const char16_t* nickname;
    const char16_t* qqNumber;
    const char16_t* refusal; // nullptr: accepted, and the payload is the four texts as typed
};

// GoogleTest finds this overload by argument lookup and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const RegistrationCase& c, std::ostream* os)
{
    *os << c.name;
}

class RegistrationTest : public testing::TestWithParam<RegistrationCase>
{};

TEST_P(RegistrationTest, ChecksInOrderThenSendsTheFourLines)
{
    const RegistrationCase& c = GetParam();
    const RegistrationInput input{QString::fromUtf16(c.userName), QString::fromUtf16(c.password),
                                  QString::fromUtf16(c.passwordAgain), QString::fromUtf16(c.nickname),
                                  QString::fromUtf16(c.qqNumber)};
    const korvane::FormOutcome outcome = CheckRegistration(input, c.connected);
    // A null refusal in the row means the form must be accepted.
    if (c.refusal) {
        const auto* refusal = std::get_if<Refusal>(&outcome);
        ASSERT_TRUE(refusal) << "sent instead of refused";
        // Both sides go through std::string so a failing comparison prints readable text.
        EXPECT_EQ(refusal->message.toStdString(), QString::fromUtf16(c.refusal).toStdString());
        return;
    }
    // The expected payload is built from the row, so the nickname keeps its blanks and the QQ
    // number goes out unchecked.
    const QByteArray payload = g(c.userName) + "\r\n" + g(c.password) + "\r\n" + g(c.nickname) + "\r\n" + g(c.qqNumber);
    const auto* request = std::get_if<OutgoingRequest>(&outcome);
    // When the form is refused unexpectedly, the refusal's message becomes the failure text.
    ASSERT_TRUE(request) << std::get<Refusal>(outcome).message.toStdString();
    EXPECT_EQ(request->code, g(u"注册"));
    EXPECT_EQ(request->payload, payload);
}

// A valid form is user01 / secret1 / secret1 / 张三 / 12345; each row changes what it tests.
const RegistrationCase kCases[] = {
    {"NotConnectedComesFirst", false, u"", u"", u"x", u"", u"", kNotConnected},
    {"NotConnectedValidForm", false, u"user01", u"secret1", u"secret1", u"张三", u"12345", kNotConnected},
    {"EmptyUserName", true, u"", u"secret1", u"other", u"", u"", kEmpty},
    {"EmptyPasswordAndConfirmation", true, u"user01", u"", u"", u"张三", u"", kEmpty},
    {"EmptyPasswordBeforeMismatch", true, u"user01", u"", u"secret1", u"张三", u"", kEmpty},
    {"ConfirmationDiffers", true, u"user01", u"secret1", u"secret2", u"张三", u"", kMismatch},
    {"ConfirmationDiffersInCaseOnly", true, u"user01", u"secret1", u"Secret1", u"张三", u"", kMismatch},
    {"MismatchBeforeLength", true, u"u", u"p", u"q", u"", u"", kMismatch},
    {"UserNameOfFiveBytes", true, u"user1", u"secret1", u"secret1", u"张三", u"", kTooShort},
    {"PasswordOfFiveBytes", true, u"user01", u"abcde", u"abcde", u"张三", u"", kTooShort},
    {"FiveGbkBytesInThreeCharacters", true, u"张三a", u"secret1", u"secret1", u"张三", u"", kTooShort},
    {"LengthBeforeForbiddenCharacters", true, u"a_b", u"secret1", u"secret1", u"张三", u"", kTooShort},
    {"BlankInPassword", true, u"user01", u"sec ret", u"sec ret", u"张三", u"", kForbidden},
    {"CommaInUserName", true, u"user,01", u"secret1", u"secret1", u"张三", u"", kForbidden},
    {"QuoteInPassword", true, u"user01", u"secret\"1", u"secret\"1", u"张三", u"", kForbidden},
    {"UnderscoreInUserName", true, u"user_01", u"secret1", u"secret1", u"张三", u"", kForbidden},
    {"ForbiddenBeforeNickname", true, u"user01", u"secret_1", u"secret_1", u"", u"", kForbidden},
    {"EmptyNickname", true, u"user01", u"secret1", u"secret1", u"", u"", kNoNickname},
    {"BlankNickname", true, u"user01", u"secret1", u"secret1", u"   ", u"", kNoNickname},
    {"FullWidthBlankNickname", true, u"user01", u"secret1", u"secret1", u"\u3000 \u3000", u"", kNoNickname},
    {"SixAsciiBytes", true, u"user01", u"abcdef", u"abcdef", u"张三", u"12345", nullptr},
    {"SixGbkBytesInThreeCharacters", true, u"张三丰", u"密码啊", u"密码啊", u"张三", u"", nullptr},
    {"NicknameSentWithItsBlanks", true, u"user01", u"secret1", u"secret1", u" 张 ", u"", nullptr},
    {"QqNumberNotChecked", true, u"user01", u"secret1", u"secret1", u"张三", u"not a number", nullptr},
};

// Each instance is named after its row, so row names must stay valid test names: letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Registration, RegistrationTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Registration, UnderscoreIsLookedForAsACharacterNotAByte)
{
    // 81 5F is one double-byte character whose trail byte is the code of "_".
    const QString name = korvane::gbk::decode(QByteArray("\x81\x5F\x81\x5F\x81\x5F", 6));
    // Three characters but six bytes, so the length rule passes as well, leaving only the
    // forbidden-character check to decide.
    ASSERT_EQ(name.size(), 3);
    const auto outcome = CheckRegistration(
        {name, QStringLiteral("secret1"), QStringLiteral("secret1"), QStringLiteral("nick"), {}}, true);
    const auto* request = std::get_if<OutgoingRequest>(&outcome);
    ASSERT_TRUE(request);
    // The name is accepted and its bytes go out just as they were decoded, followed by CRLF.
    EXPECT_TRUE(request->payload.startsWith(QByteArray("\x81\x5F\x81\x5F\x81\x5F\r\n", 8)));
}

} // namespace
