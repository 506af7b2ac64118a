/*
 * Wraps libsodium for the offline mode: a one-time initialization, Argon2id key derivation, random
 * bytes and a hashed folder name.
 */
#include "offline/OfflineKey.h"

#include <sodium.h>

namespace korvane::offline {

bool CryptoReady()
{
    // The static is initialized only once; sodium_init returns 1 when the library is already
    // initialized and -1 on failure, so only a failure makes it false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray DeriveKey(QByteArrayView password, QByteArrayView salt)
{
    // A salt of the wrong size or an unusable library gives an empty key without calling into
    // libsodium.
    if (!CryptoReady() || salt.size() != kSaltSize)
        return {};
    QByteArray key(kKeySize, Qt::Uninitialized);
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), key.size(), NonNull(password),
                      static_cast<unsigned long long>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), kOpsLimit, kMemLimit,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return key;
}

QByteArray RandomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    if (CryptoReady())
        randombytes_buf(bytes.data(), size_t(size));
    return bytes;
}

QByteArray UserFolderName(QByteArrayView userName)
{
    unsigned char hash[16];
    CryptoReady();
    // An unkeyed 16-byte generic hash, hex-encoded to 32 characters.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(NonNull(userName)),
                       static_cast<unsigned long long>(userName.size()), nullptr, 0);
    return QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex();
}

} // namespace korvane::offline
