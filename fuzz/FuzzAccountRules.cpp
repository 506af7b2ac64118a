// Feeds the input as a "注册" payload the way the server reads it: its "\r\n" fields through
// the account rules (user name, password, nickname, QQ number).
#include "FuzzInput.h"
#include "handlers/AccountRules.h"
#include "net/Payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace server = korvane::server;
    const QList<QByteArray> lines = server::Fields(korvane::fuzz::Bytes(data, size), server::kLineSeparator);
    (void)server::AccountRules::checkUserName(lines.value(0));
    (void)server::AccountRules::checkPassword(lines.value(1));
    (void)server::AccountRules::checkNickname(lines.value(2));
    (void)server::AccountRules::checkQq(lines.value(3));
    return 0;
}
