/*
 * Wraps libsodium's Argon2id string functions. Each entry point first checks through ready() that
 * sodium_init succeeded. verify and needsRehash also copy the stored text into a zeroed,
 * NUL-terminated buffer of libsodium's fixed size.
 */
#include "store/PasswordHash.h"

#include <algorithm>
#include <sodium.h>

namespace korvane::server::PasswordHash {
namespace {

// libsodium wants a valid pointer even for an empty password.
const char* bytes(QByteArrayView text)
{
    return text.isEmpty() ? "" : text.data();
}

bool ready()
{
    // The static is initialized once, even across threads, so a failed init is remembered and
    // every later call fails.
    static const bool initialized = sodium_init() >= 0;
    return initialized;
}

// The stored text as libsodium reads it: NUL-terminated in a buffer of its fixed size.
bool storedText(QByteArrayView stored, char (&text)[crypto_pwhash_STRBYTES])
{
    // The size must stay below the buffer to leave room for the NUL. An empty or overlong text
    // makes verify false and needsRehash true.
    if (!ready() || stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    std::fill(std::begin(text), std::end(text), '\0');
    std::copy(stored.begin(), stored.end(), text);
    return true;
}

} // namespace

QByteArray make(QByteArrayView password, PasswordCost cost)
{
    if (!ready())
        return {};
    char out[crypto_pwhash_STRBYTES];
    // memoryKib is in KiB and libsodium takes bytes: the default 19 × 1024 KiB becomes 19,922,944
    // bytes.
    if (crypto_pwhash_str_alg(out, bytes(password), static_cast<unsigned long long>(password.size()), cost.passes,
                              cost.memoryKib * 1024, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QByteArray(out);
}

bool verify(QByteArrayView stored, QByteArrayView password)
{
    char text[crypto_pwhash_STRBYTES];
    if (!storedText(stored, text))
        return false;
    return crypto_pwhash_str_verify(text, bytes(password), static_cast<unsigned long long>(password.size())) == 0;
}

bool needsRehash(QByteArrayView stored, PasswordCost cost)
{
    char text[crypto_pwhash_STRBYTES];
    if (!storedText(stored, text))
        return true;
    return crypto_pwhash_str_needs_rehash(text, cost.passes, cost.memoryKib * 1024) != 0;
}

} // namespace korvane::server::PasswordHash
