/*
 * Stores and checks a password verifier file with libsodium's Argon2id string hash. write hashes
 * the password with the fixed cost limits and saves the hash text atomically. check reads the text
 * back, turns away anything that is not a well-formed Argon2id string, and only then verifies the
 * password against it.
 */
#include "offline/PasswordVerifier.h"

#include "offline/OfflineKey.h"
#include "offline/OfflineLog.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace korvane::offline {

bool PasswordVerifier::write(const QString& path, QByteArrayView password)
{
    // The buffer holds the hash text and its zero byte. Writing the char array stops at that zero,
    // so the file holds only the text.
    char hash[crypto_pwhash_STRBYTES];
    if (!CryptoReady()
        || crypto_pwhash_str_alg(hash, NonNull(password), static_cast<unsigned long long>(password.size()), kOpsLimit,
                                 kMemLimit, crypto_pwhash_ALG_ARGON2ID13)
               != 0)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(hash);
    return file.commit();
}

PasswordVerifier::Check PasswordVerifier::check(const QString& path, QByteArrayView password)
{
    QFile file(path);
    if (!file.exists())
        return Check::Missing;
    if (!CryptoReady() || !file.open(QIODevice::ReadOnly))
        return Check::Unreadable;
    // A hash string ends in its zero byte; anything longer is not one of ours.
    const QByteArray hash = file.read(crypto_pwhash_STRBYTES);
    const QByteArray terminated = hash + '\0';
    // needs_rehash is negative only when the string is not a valid hash. A hash made with other
    // cost settings still goes on to verification.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES || !hash.startsWith(crypto_pwhash_argon2id_STRPREFIX)
        || crypto_pwhash_str_needs_rehash(terminated.constData(), kOpsLimit, kMemLimit) < 0) {
        qCWarning(lcOffline) << "ignored a damaged password verifier:" << path;
        return Check::Unreadable;
    }
    return crypto_pwhash_str_verify(terminated.constData(), NonNull(password),
                                    static_cast<unsigned long long>(password.size()))
                   == 0
               ? Check::Matches
               : Check::Differs;
}

} // namespace korvane::offline
