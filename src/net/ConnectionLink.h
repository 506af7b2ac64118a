#pragma once

#include "net/ConnectionKeeper.h"

namespace korvane {

class Connection;

// The keeper's connect step over the real connection.
class ConnectionLink : public KeeperLink
{
public:
    explicit ConnectionLink(Connection& connection);
    void connectTo(const QByteArray& host, int port, std::function<void(bool)> done) override;

private:
    Connection& m_connection;
    std::function<void(bool)> m_done;
};

} // namespace korvane
