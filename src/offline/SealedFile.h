#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace korvane::offline {

// A file sealed with authenticated encryption: "KVOF", a format byte, the salt its key was
// derived with, a nonce, and the sealed content. What it belongs to (the user's folder name and
// the file's role, e.g. "list 10001") is authenticated with it, so a file copied to another
// user or another role does not open. Written atomically.
struct Seal
{
    QByteArray salt; // offline::kSaltSize bytes
    QByteArray key;  // derived from the password and the salt
    QByteArray owner; // the user's folder name
};

inline constexpr qint64 kMaxSealedBytes = 256ll * 1024 * 1024;

bool WriteSealed(const QString& path, const Seal& seal, QByteArrayView role, QByteArrayView content);
// The salt a sealed file was written with; empty when the file is missing or not sealed.
QByteArray SealedSalt(const QString& path);
// The content, when the file is sealed with `seal`'s key for its owner and `role`; nothing (and
// a log line when the file exists) otherwise.
std::optional<QByteArray> ReadSealed(const QString& path, const Seal& seal, QByteArrayView role);

} // namespace korvane::offline
