/*
 * Keeps one credential record in a file sealed with libsodium. A key is derived from the store
 * password and a random salt with Argon2id, and the serialized record is encrypted with secretbox
 * under a fresh nonce. The file holds the magic, a version byte, the salt, the nonce and the
 * ciphertext. open() derives the key once and keeps it with the salt and path, so later write()
 * calls only reseal; a file that cannot be read back is replaced by a blank one. Every file write
 * goes through QSaveFile.
 */
#include "accounts/CredentialStore.h"

#include "accounts/AccountsLog.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <optional>
#include <sodium.h>

namespace korvane {
namespace {

constexpr char kMagic[4] = {'W', 'C', 'D', 'B'};
constexpr quint8 kFormatVersion = 1;
constexpr qsizetype kSaltSize = crypto_pwhash_SALTBYTES;
constexpr qsizetype kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;
// The header is 4 magic bytes, 1 version byte, the salt and the nonce; the ciphertext follows, and
// it is the plaintext plus crypto_secretbox_MACBYTES.
constexpr qsizetype kHeaderSize = 4 + 1 + kSaltSize + kNonceSize;
// The store only remembers the last login on this machine; moderate costs keep start-up quick.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = 8u * 1024 * 1024;
#else
// Fuzz builds only: the cheapest derivation Argon2id allows, so the fuzzer reaches the format
// checks thousands of times a second instead of a dozen. Never defined in a shipped build.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_MIN;
#endif

bool sodiumReady()
{
    // sodium_init runs once per process, and its result is cached in the static.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray deriveKey(const QByteArray& password, const QByteArray& salt)
{
    QByteArray key(kKeySize, Qt::Uninitialized);
    // An empty key is returned when crypto_pwhash fails, and every caller checks for it before
    // sealing or opening.
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), key.size(), password.constData(), password.size(),
                      reinterpret_cast<const unsigned char*>(salt.constData()), kOpsLimit, kMemLimit,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return key;
}

QByteArray serialize(const CredentialRecord& record)
{
    QByteArray plain;
    QDataStream out(&plain, QIODevice::WriteOnly);
    // A fixed stream version keeps the byte layout the same whatever Qt version writes or reads
    // it.
    out.setVersion(QDataStream::Qt_6_0);
    out << record.userName << record.password << record.rememberPassword << record.autoLogin;
    return plain;
}

std::optional<CredentialRecord> deserialize(const QByteArray& plain)
{
    QDataStream in(plain);
    in.setVersion(QDataStream::Qt_6_0);
    CredentialRecord record;
    in >> record.userName >> record.password >> record.rememberPassword >> record.autoLogin;
    // Trailing bytes are rejected as well as short input, so only an exact record is accepted.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return record;
}

QByteArray seal(const CredentialRecord& record, const QByteArray& key, const QByteArray& salt)
{
    const QByteArray plain = serialize(record);
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    // Each seal gets a new nonce, since the same key and salt are reused for every write after
    // open.
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    QByteArray cipher(plain.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(cipher.data()),
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(key.constData()));
    QByteArray file;
    // The salt and nonce are stored in the clear, because both are needed to open the file again.
    file.append(kMagic, 4).append(char(kFormatVersion)).append(salt).append(nonce).append(cipher);
    return file;
}

bool writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // A short write is cancelled, leaving any earlier file in place.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray newSalt()
{
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    randombytes_buf(salt.data(), size_t(salt.size()));
    return salt;
}

} // namespace

bool CredentialStore::createBlank(const QString& path, const QByteArray& password)
{
    if (!sodiumReady())
        return false;
    const QByteArray salt = newSalt();
    const QByteArray key = deriveKey(password, salt);
    return !key.isEmpty() && writeAtomically(path, seal(CredentialRecord{}, key, salt));
}

CredentialStore::OpenResult CredentialStore::open(const QString& path, const QByteArray& password)
{
    // The path is cleared first, so every failed open leaves isOpen() false.
    m_path.clear();
    if (!sodiumReady())
        return OpenResult::Failed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OpenResult::Failed;
    const QByteArray bytes = file.readAll();
    file.close();

    // The size check guarantees at least a MAC after the header, so the plaintext size below is
    // never negative.
    if (bytes.size() >= kHeaderSize + crypto_secretbox_MACBYTES && bytes.startsWith(QByteArrayView(kMagic, 4))
        && quint8(bytes[4]) == kFormatVersion) {
        const QByteArray salt = bytes.mid(5, kSaltSize);
        const QByteArray nonce = bytes.mid(5 + kSaltSize, kNonceSize);
        const QByteArray cipher = bytes.mid(kHeaderSize);
        const QByteArray key = deriveKey(password, salt);
        QByteArray plain(cipher.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
        if (!key.isEmpty()
            && crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                          reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size(),
                                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                                          reinterpret_cast<const unsigned char*>(key.constData()))
                   == 0) {
            if (const auto record = deserialize(plain)) {
                m_path = path;
                m_key = key;
                m_salt = salt;
                m_record = *record;
                return OpenResult::Opened;
            }
        }
    }

    // Damaged or foreign content: the store only remembers the last login, so start blank
    // rather than leave a client that can never start again.
    qCWarning(lcAccounts) << "credential store is damaged or foreign; starting with a blank one";
    // The blank store gets a new salt; the same password then opens it next time.
    const QByteArray salt = newSalt();
    const QByteArray key = deriveKey(password, salt);
    if (key.isEmpty() || !writeAtomically(path, seal(CredentialRecord{}, key, salt)))
        return OpenResult::Failed;
    m_path = path;
    m_key = key;
    m_salt = salt;
    m_record = {};
    return OpenResult::Recovered;
}

bool CredentialStore::write(const CredentialRecord& record)
{
    // The record is replaced in memory even when the store is not open or the write fails, so
    // record() returns it either way.
    m_record = record;
    if (!isOpen())
        return false;
    if (!writeAtomically(m_path, seal(record, m_key, m_salt))) {
        qCWarning(lcAccounts).noquote() << "credential store not written:" << m_path;
        return false;
    }
    return true;
}

} // namespace korvane
