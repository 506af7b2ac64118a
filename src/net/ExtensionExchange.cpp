/*
 * Ties the extension request to the session's signals. A lost connection clears m_asked, and the
 * first login after that sends the request with the known names. The answer handler keeps only the
 * offered names this client listed.
 */
#include "net/ExtensionExchange.h"

#include "base/Session.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "wire/Extensions.h"
#include "wire/MessageCodes.h"

namespace korvane {

ExtensionExchange::ExtensionExchange(Session& session, Sender& sender, QList<QByteArray> known, QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender), m_known(std::move(known))
{
    connect(&m_session, &Session::connectedChanged, this, [this](bool connected) {
        if (!connected)
            m_asked = false;
    });
    connect(&m_session, &Session::loggedInChanged, this, [this](bool loggedIn) {
        // Nothing is sent when the client knows no extension, and later logins on the same
        // connection do not ask again.
        if (!loggedIn || m_asked || m_known.isEmpty())
            return;
        m_asked = true;
        m_sender.send(code::kExtensions, extensions::MakeRequest(m_known));
    });
}

void ExtensionExchange::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kExtensions, [this](const Message& message) {
        // Only what was asked for is kept: a server cannot switch on what this client lacks.
        QMap<QByteArray, QByteArray> offered = extensions::ParseAnswer(message.payload);
        // Erasing through the returned iterator keeps the loop valid while entries are removed.
        for (auto it = offered.begin(); it != offered.end();) {
            if (m_known.contains(it.key()))
                ++it;
            else
                it = offered.erase(it);
        }
        m_session.setServerExtensions(std::move(offered));
    });
}

} // namespace korvane
