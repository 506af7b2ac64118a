#pragma once

#include "net/Sender.h"

namespace korvane {

class Connection;
class Session;

// SendToServer: packs code + payload into one block and writes it to the connection. Sends
// nothing once the program is ending. All sends run on the GUI thread, so blocks never
// interleave.
class SocketSender : public Sender
{
public:
    SocketSender(Connection& connection, const Session& session);
    bool send(QByteArrayView code, QByteArrayView payload) override;

private:
    Connection& m_connection;
    const Session& m_session;
};

} // namespace korvane
