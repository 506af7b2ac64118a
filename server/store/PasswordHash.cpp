#include "store/PasswordHash.h"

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
    static const bool initialized = sodium_init() >= 0;
    return initialized;
}

} // namespace

QByteArray make(QByteArrayView password)
{
    if (!ready())
        return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes(password), static_cast<unsigned long long>(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QByteArray(out);
}

bool verify(QByteArrayView stored, QByteArrayView password)
{
    if (!ready() || stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    char text[crypto_pwhash_STRBYTES] = {};
    std::copy(stored.begin(), stored.end(), text);
    return crypto_pwhash_str_verify(text, bytes(password), static_cast<unsigned long long>(password.size())) == 0;
}

} // namespace korvane::server::PasswordHash
