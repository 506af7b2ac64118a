/*
 * Seals file content with libsodium's XChaCha20-Poly1305 under a key derived elsewhere.
 * WriteSealed builds a header of magic, format byte, salt and a fresh random nonce, then encrypts
 * with that header, the owner and the role as additional data. ReadSealed checks the header and
 * salt, then decrypts, so any change to the header, owner, role or ciphertext fails the tag.
 * SealedSalt reads only the header, so a caller can derive the key before opening anything.
 */
#include "offline/SealedFile.h"

#include "offline/OfflineKey.h"
#include "offline/OfflineLog.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace korvane::offline {
namespace {

constexpr char kMagic[4] = {'K', 'V', 'O', 'F'};
constexpr char kFormat = 1;
constexpr int kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
// Layout: the magic fills bytes 0 to 3 and the format is byte 4. The salt starts at offset 5, and
// the nonce fills the last kNonceSize bytes of the header.
constexpr int kHeaderSize = 4 + 1 + kSaltSize + kNonceSize;

QByteArray AdditionalData(QByteArrayView header, const Seal& seal, QByteArrayView role)
{
    // The whole header is included, so its salt and nonce are authenticated along with the owner
    // and role.
    return header.toByteArray() + '\n' + seal.owner + '\n' + role.toByteArray();
}

QByteArray ReadHeader(QFile& file)
{
    const QByteArray header = file.read(kHeaderSize);
    // Returns empty for a short file, another magic or another format byte, and callers treat
    // empty as not sealed.
    if (header.size() != kHeaderSize || !header.startsWith(QByteArrayView(kMagic, 4)) || header[4] != kFormat)
        return {};
    return header;
}

} // namespace

bool WriteSealed(const QString& path, const Seal& seal, QByteArrayView role, QByteArrayView content)
{
    if (!CryptoReady() || seal.key.size() != kKeySize || seal.salt.size() != kSaltSize
        || content.size() > kMaxSealedBytes - kHeaderSize)
        return false;
    const QByteArray header =
        QByteArray(kMagic, 4) + kFormat + seal.salt + RandomBytes(kNonceSize);
    const QByteArray additional = AdditionalData(header, seal, role);
    // The ciphertext is the content plus the ABYTES-long tag.
    QByteArray sealed(content.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    unsigned long long sealedSize = 0;
    // The nonce is random for each write and is read back from the header, so saving the same
    // content twice gives different files.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(sealed.data()), &sealedSize,
        reinterpret_cast<const unsigned char*>(NonNull(content)), static_cast<unsigned long long>(content.size()),
        reinterpret_cast<const unsigned char*>(additional.constData()),
        static_cast<unsigned long long>(additional.size()), nullptr,
        reinterpret_cast<const unsigned char*>(header.constData() + kHeaderSize - kNonceSize),
        reinterpret_cast<const unsigned char*>(seal.key.constData()));
    sealed.truncate(qsizetype(sealedSize));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(header);
    file.write(sealed);
    return file.commit();
}

QByteArray SealedSalt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = ReadHeader(file);
    return header.isEmpty() ? QByteArray() : header.mid(5, kSaltSize);
}

std::optional<QByteArray> ReadSealed(const QString& path, const Seal& seal, QByteArrayView role)
{
    QFile file(path);
    // A missing file returns nothing without a log line, while every other failure below logs why.
    if (!file.exists())
        return std::nullopt;
    const auto ignore = [&path](const char* why) {
        qCWarning(lcOffline) << "ignored the saved file" << path << why;
        return std::nullopt;
    };
    if (!CryptoReady() || seal.key.size() != kKeySize || !file.open(QIODevice::ReadOnly))
        return ignore("(cannot be read)");
    if (file.size() > kMaxSealedBytes)
        return ignore("(too large)");
    const QByteArray header = ReadHeader(file);
    // Comparing the salt first turns away a file sealed with another salt before decryption is
    // tried.
    if (header.isEmpty() || header.mid(5, kSaltSize) != seal.salt)
        return ignore("(not sealed for this user's key)");
    const QByteArray sealed = file.readAll();
    if (sealed.size() < crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return ignore("(cut short)");
    const QByteArray additional = AdditionalData(header, seal, role);
    QByteArray content(sealed.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    unsigned long long contentSize = 0;
    // Decryption fails when the key, header, owner or role differ from those used when writing, or
    // when any sealed byte was changed.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(content.data()), &contentSize, nullptr,
            reinterpret_cast<const unsigned char*>(sealed.constData()), static_cast<unsigned long long>(sealed.size()),
            reinterpret_cast<const unsigned char*>(additional.constData()),
            static_cast<unsigned long long>(additional.size()),
            reinterpret_cast<const unsigned char*>(header.constData() + kHeaderSize - kNonceSize),
            reinterpret_cast<const unsigned char*>(seal.key.constData()))
        != 0)
        return ignore("(damaged, or sealed by another account)");
    content.truncate(qsizetype(contentSize));
    return content;
}

} // namespace korvane::offline
