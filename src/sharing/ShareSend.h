#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvane {

// What the share window's send button may do with its boxes: refuse with a message (stop icon),
// or ask to share with `count` users under the recipients text.
struct ShareSendCheck
{
    QString refusal;       // empty when the send may go on
    QByteArray recipients; // "@all" when every listed user is ticked, else the ticked names joined by "|"
    int count = 0;         // the ticked users, also when the recipients text is "@all"

    // "请确认是否对 N 个用户，分享文件消息".
    QString question() const;
};

// The checks in their order: a message is required, then an identifier longer than 3 GBK bytes
// (an unfinished upload leaves it empty), then at least one ticked user.
ShareSendCheck CheckShareSend(const QByteArray& content, const QByteArray& fileId, const QList<QByteArray>& names,
                              const QList<bool>& ticked);

} // namespace korvane
