/*
 * The client's side of the pull-driven transfers, written so that each request waits for its
 * answer before the next is sent. Downloads advance one piece per client request, and uploads
 * advance one chunk per server pull through the shared pump helper. Payloads with several fields
 * are built by joined. A missing answer ends a transfer early: downloads return what arrived with
 * complete left false, uploads return false, and update pulls return nothing.
 */
#include "Flows.h"

#include "text/DigestText.h"
#include "text/Gbk.h"
#include "text/SplitText.h"

namespace korvane::e2e {
namespace {

// Puts "[&0&]" only between fields, so ("1", "SB10001-01", "unit01") gives
// "1[&0&]SB10001-01[&0&]unit01", and an empty list gives an empty array.
QByteArray joined(std::initializer_list<QByteArrayView> fields)
{
    QByteArray out;
    bool first = true;
    for (const QByteArrayView field : fields) {
        if (!first)
            out.append("[&0&]");
        out.append(field);
        first = false;
    }
    return out;
}

} // namespace

// The names line ends at the first "\r\n", and the values run from there to the first "[&0&]". The
// new column names go after the names, and the three values go after the values, whose last one
// already ends with a tab. Everything from "[&0&]" on is kept unchanged.
QByteArray WithShownColumns(const QByteArray& archive, const QByteArray& components, const QByteArray& changes,
                            const QByteArray& password)
{
    const qsizetype namesEnd = archive.indexOf("\r\n");
    const qsizetype sectionEnd = archive.indexOf("[&0&]");
    QByteArray out = archive.left(namesEnd) + gbk::encode(u"\t部件数量\t变更数量\t查看密码");
    out += archive.mid(namesEnd, sectionEnd - namesEnd); // "\r\n" and the values, each with its tab
    out += components + "\t" + changes + "\t" + password;
    out += archive.mid(sectionEnd);
    return out;
}

// Each index line is split on tabs. The first line whose first field equals id is returned as
// owned copies.
QList<QByteArray> IndexEntry(TestClient& client, QByteArrayView node, QByteArrayView id)
{
    client.send(u"设名", node);
    const QByteArray index = client.payloadOf(u"设名");
    for (const QByteArrayView line : SplitText(index, "\r\n")) {
        QList<QByteArray> fields;
        for (const QByteArrayView field : SplitText(line, "\t"))
            fields.append(field.toByteArray());
        if (fields.value(0) == id)
            return fields;
    }
    return {};
}

// Each step waits for its own answer. A timeout returns the fields filled so far with complete
// still false, so content may hold only part of the archive.
Download DownloadArchive(TestClient& client, qint64 deviceId, QByteArrayView number, QByteArrayView user)
{
    Download download;
    client.send(u"读取", joined({QByteArray::number(deviceId), number, user}));
    const auto digest = client.waitFor(u"读取");
    if (!digest)
        return download;
    download.announcedDigest = digest->payload;
    client.send(u"文取");
    const auto begin = client.waitFor(u"文备");
    if (!begin)
        return download;
    download.announcedSize = begin->payload;
    const QByteArray endCode = gbk::encode(u"文完");
    // One empty "文传" request per piece. "文完" ends the loop and carries the final digest instead of
    // a piece.
    for (;;) {
        client.send(u"文传");
        const std::optional<Message> answer = client.waitForAny({u"文传", u"文完"});
        if (!answer)
            return download;
        if (answer->code == endCode) {
            download.finalDigest = answer->payload;
            download.complete = true;
            return download;
        }
        download.content.append(answer->payload);
        ++download.pieces;
    }
}

namespace {

// Waits for a pull before every chunk and for one more after the last. For 2500 bytes in chunks of
// 1000, the pulls are answered with 1000, 1000 and 500 bytes, and the fourth pull returns true.
// With empty content, the first pull returns true and nothing is sent.
bool pump(TestClient& client, QStringView code, QByteArrayView content, qsizetype chunk)
{
    qsizetype offset = 0;
    for (;;) {
        if (!client.waitFor(code))
            return false;
        if (offset >= content.size())
            return true; // the pull after the last chunk: the caller sends the end message
        const qsizetype length = qMin(chunk, content.size() - offset);
        client.send(code, content.sliced(offset, length));
        offset += length;
    }
}

} // namespace

bool UploadArchive(TestClient& client, QByteArrayView claimedLevel, qint64 deviceId, QByteArrayView number,
                   QByteArrayView user, QByteArrayView content, qsizetype chunk, QByteArrayView digest)
{
    // The server's pulls only start after this announcement, so it must go before pump.
    client.send(u"上备", joined({claimedLevel, QByteArray::number(deviceId), number, user}));
    if (!pump(client, u"上传", content, chunk))
        return false;
    const QByteArray realDigest = DigestText(content);
    // A non-empty digest replaces the computed one, which lets a test send a mismatching end
    // message.
    client.send(u"上完", joined({digest.isEmpty() ? QByteArrayView(realDigest) : digest, number}));
    return true;
}

bool UploadShare(TestClient& client, QByteArrayView user, QByteArrayView fileName, QByteArrayView content,
                 qsizetype chunk)
{
    client.send(u"一备", joined({user, fileName}));
    if (!pump(client, u"一传", content, chunk))
        return false;
    client.send(u"一完", joined({user, DigestText(content), QByteArray("C:\\share\\").append(fileName)}));
    return true;
}

std::optional<QByteArray> DownloadUpdate(TestClient& client)
{
    client.send(u"更新");
    if (!client.waitFor(u"更新"))
        return std::nullopt;
    return PullUpdate(client);
}

// Any answer other than a piece or "更完" ends with nothing, and so does a timeout. The "更完" payload
// must equal the digest of the joined pieces.
std::optional<QByteArray> PullUpdate(TestClient& client)
{
    const QByteArray pieceCode = gbk::encode(u"传送");
    const QByteArray doneCode = gbk::encode(u"更完");
    QByteArray received;
    for (;;) {
        client.send(u"传送");
        const auto answer = client.waitForAny({u"传送", u"更完", u"更错"});
        if (!answer || (answer->code != pieceCode && answer->code != doneCode))
            return std::nullopt;
        if (answer->code == doneCode)
            return answer->payload == DigestText(received) ? std::optional(received) : std::nullopt;
        received.append(answer->payload);
    }
}

// Uses a fresh admin01 connection, so the caller's session plays no part. When a step fails, it
// returns readable marker text rather than content.
QByteArray ServedArchive(quint16 port, qint64 deviceId, QByteArrayView number)
{
    TestClient direct(port);
    if (direct.login("admin01", "korvane1").size() != 3)
        return "(login failed)";
    const Download download = DownloadArchive(direct, deviceId, number, "admin01");
    return download.complete ? download.content : QByteArray("(download incomplete)");
}

} // namespace korvane::e2e
