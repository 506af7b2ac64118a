#pragma once

#include <QByteArrayView>
#include <QString>

namespace korvane::offline {

// The file that lets a user log in on this computer while the server cannot be reached: an
// Argon2id hash of the password with its own salt (never the password), written at each online
// login. Written atomically.
class PasswordVerifier
{
public:
    enum class Check {
        Matches,
        Differs,
        Missing,    // no verifier: the user never logged in online here
        Unreadable, // not a verifier (damaged): treated as missing, with a log line
    };

    static bool write(const QString& path, QByteArrayView password);
    static Check check(const QString& path, QByteArrayView password);
};

} // namespace korvane::offline
