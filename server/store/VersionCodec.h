#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace korvane::server {

// A version of an archive stored as the change from another one: a zlib stream (level 6, as
// the wire codec, so a save of a large archive stays quick) compressed with the other
// version's bytes as its preset dictionary, so that what the two share costs a few bytes.
// zlib looks back at most 32 KiB, so only the last 32 KiB of the dictionary help; larger
// archives still compress, only less.
QByteArray DeflateAgainst(QByteArrayView content, QByteArrayView dictionary);

// The content back; nothing when the stream is damaged, wants another dictionary, or does not
// give exactly `size` bytes.
std::optional<QByteArray> InflateAgainst(QByteArrayView stream, QByteArrayView dictionary, qsizetype size);

} // namespace korvane::server
