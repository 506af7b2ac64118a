#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace korvane {

// "一备": userName [&0&] file name.
QByteArray ShareBeginPayload(const QByteArray& userName, const QByteArray& fileName);
// "一完" to the server: userName [&0&] digest [&0&] full local path.
QByteArray ShareDonePayload(const QByteArray& userName, const QByteArray& digest, const QByteArray& path);
// "一完" from the server: the file's identifier when the first field is exactly "成功" and a
// non-empty second field follows; anything else is a failed upload.
std::optional<QByteArray> ParseShareResult(QByteArrayView payload);
// "企用": the user names in the server's order, without "@all".
QList<QByteArray> ParseShareUsers(QByteArrayView payload);
// "企消": userName [&0&] recipients [&0&] content [&0&] file identifier [&0&] nickname.
QByteArray ShareMessagePayload(const QByteArray& userName, const QByteArray& recipients, const QByteArray& content,
                               const QByteArray& fileId, const QByteArray& nickname);

} // namespace korvane
