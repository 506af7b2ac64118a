#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace korvane::offline {

// The cost of every Argon2id run of the offline mode: the verifier of a password and the key
// that seals a user's saved lists. A stolen laptop's files must not give the password away
// cheaply, so it is the server's own cost for password hashes (19 MiB, two passes).
inline constexpr unsigned long long kOpsLimit = 2;
inline constexpr unsigned long long kMemLimit = 19ull * 1024 * 1024;
inline constexpr int kSaltSize = 16;
inline constexpr int kKeySize = 32;

// False when libsodium cannot be used at all; every function below then fails.
bool CryptoReady();

// A key of kKeySize bytes from `password` and `salt` (kSaltSize bytes); empty on failure.
QByteArray DeriveKey(QByteArrayView password, QByteArrayView salt);
QByteArray RandomBytes(int size);

// The name of a user's folder: 32 hex digits of a hash of the user name, so that no user name
// leads out of the offline folder and the folder does not show the name.
QByteArray UserFolderName(QByteArrayView userName);

// `bytes`' data for libsodium, which takes no null pointer even for zero bytes.
inline const char* NonNull(QByteArrayView bytes)
{
    return bytes.isEmpty() ? "" : bytes.data();
}

} // namespace korvane::offline
