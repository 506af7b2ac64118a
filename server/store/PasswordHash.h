#pragma once

#include "core/ServerOptions.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

namespace korvane::server {

// What one Argon2id hash costs: passes over its memory, and the memory (libsodium always
// uses one lane). The default is the common minimum for interactive logins, 19 MiB and two
// passes: about a quarter of libsodium's "interactive" cost (64 MiB, two passes), so a burst
// of logins on a small machine waits a quarter as long, while a guess still costs a hash.
struct PasswordCost
{
    unsigned long long passes = 2;
    std::size_t memoryKib = 19 * 1024;

    // libsodium's "interactive" cost, at which passwords were stored before.
    static PasswordCost interactive() { return PasswordCost{2, 64 * 1024}; }
    // The cost the server's options set (--password-passes, --password-memory-kib).
    static PasswordCost of(const ServerOptions& options)
    {
        return PasswordCost{static_cast<unsigned long long>(options.passwordPasses),
                            static_cast<std::size_t>(options.passwordMemoryKib)};
    }
    bool operator==(const PasswordCost&) const = default;
};

// Passwords are kept as libsodium's Argon2id strings, which carry their salt and cost, so a
// hash made at another cost still verifies. The functions are thread-safe and slow by design,
// so the server runs them off its network thread.
namespace PasswordHash {

// The storable hash of `password` at `cost`, or an empty text when hashing failed (out of
// memory, or a cost libsodium refuses).
QByteArray make(QByteArrayView password, PasswordCost cost = {});

// True when `password` matches `stored`, at whatever cost `stored` was made. A damaged stored
// text never matches.
bool verify(QByteArrayView stored, QByteArrayView password);

// True when `stored` was made at another cost than `cost` (or is not a hash libsodium reads):
// after a successful login it is made again at `cost`.
bool needsRehash(QByteArrayView stored, PasswordCost cost);

} // namespace PasswordHash
} // namespace korvane::server
