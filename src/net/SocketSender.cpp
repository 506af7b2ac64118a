/*
 * Joins code and payload into one message, packs it into a block and writes it through the
 * Connection, logging only sizes on the wire trace.
 */
#include "net/SocketSender.h"

#include "base/Session.h"
#include "net/Connection.h"
#include "net/NetLog.h"
#include "text/Gbk.h"
#include "wire/PackedBlock.h"

namespace korvane {

SocketSender::SocketSender(Connection& connection, const Session& session)
    : m_connection(connection), m_session(session)
{}

bool SocketSender::send(QByteArrayView code, QByteArrayView payload)
{
    // While the session is ending, nothing is packed or written and false is returned.
    if (m_session.ending())
        return false;
    QByteArray message;
    message.reserve(code.size() + payload.size());
    message.append(code).append(payload);
    const QByteArray block = Pack(message);
    const bool sent = m_connection.send(block);
    qCDebug(lcWire).noquote() << "send" << gbk::decode(code) << "payload" << payload.size() << "bytes, block"
                              << block.size() << (sent ? "sent" : "not sent");
    return sent;
}

} // namespace korvane
