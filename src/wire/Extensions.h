#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>

// The exchange of protocol extensions ("扩展"), shared by the client and the server. The client
// names the extensions it knows, one per line; the server answers with one "name=value" line for
// each of those it offers (the value may be empty). A server that does not know the code ignores
// it, so a client that hears nothing uses none. Names are ASCII; values are GBK text.
namespace korvane::extensions {

// The page host of the QR labels: "HOST:PORT" of the server's web pages, HOST empty when the
// pages answer on every address of the server (the client then uses the host it connected to).
inline constexpr char kLabelWeb[] = "label-web";
// The archive versions of a device: "历表", "历取" and "历复". No value.
inline constexpr char kHistory[] = "history";
// One search over every device the user may browse: "全搜". No value.
inline constexpr char kSearch[] = "search";

// What one side reads of the other's payload, bounded so that a hostile peer cannot make it large.
inline constexpr int kMaxLines = 32;
inline constexpr int kMaxNameLength = 64;
inline constexpr int kMaxValueLength = 1024;

// The names of a request; lines beyond the bounds, empty or too long, are left out.
QList<QByteArray> ParseRequest(QByteArrayView payload);
QByteArray MakeRequest(const QList<QByteArray>& names);

// The name=value lines of an answer, under the same bounds.
QMap<QByteArray, QByteArray> ParseAnswer(QByteArrayView payload);
QByteArray MakeAnswer(const QMap<QByteArray, QByteArray>& offered);

} // namespace korvane::extensions
