#pragma once

#include <QByteArray>

namespace korvane {

// The one record of the credential store: what the login window shows at the next start.
struct CredentialRecord
{
    QByteArray userName; // the text of the user name box, GBK
    QByteArray password; // the text of the password box, GBK, stored even when not remembered
    bool rememberPassword = false;
    bool autoLogin = false;

    bool operator==(const CredentialRecord&) const = default;
};

} // namespace korvane
