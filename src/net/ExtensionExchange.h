#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

namespace korvane {

class Dispatcher;
class Sender;
class Session;

// Asks the server, once on every connection after the first login on it, which of the client's
// protocol extensions it offers ("扩展"), and keeps the answer in the session. A server without
// extensions does not answer, and the session then holds none: nothing waits for that answer,
// every feature that uses an extension looks at the session when the user asks for it.
class ExtensionExchange : public QObject
{
    Q_OBJECT

public:
    // `known`: the names of the extensions this client uses.
    ExtensionExchange(Session& session, Sender& sender, QList<QByteArray> known, QObject* parent = nullptr);

    void installRoutes(Dispatcher& dispatcher);

private:
    Session& m_session;
    Sender& m_sender;
    QList<QByteArray> m_known;
    bool m_asked = false; // on this connection
};

} // namespace korvane
