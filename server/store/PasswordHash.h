#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace korvane::server {

// Passwords are kept as libsodium's Argon2id strings (salt and cost parameters included), at
// its "interactive" cost: about 0.1 s and 64 MiB per hash. Both functions are thread-safe and
// slow by design, so the server runs them off its network thread.
namespace PasswordHash {

// The storable hash of `password`, or an empty text when hashing failed (out of memory).
QByteArray make(QByteArrayView password);

// True when `password` matches `stored`. A damaged stored text never matches.
bool verify(QByteArrayView stored, QByteArrayView password);

} // namespace PasswordHash
} // namespace korvane::server
