/*
 * Sends numbered search requests over the server's search extension and turns answers that parse
 * into pageArrived signals. Availability follows the session's extension list and is re-announced
 * each time that list changes. Answers reach this object only after installRoutes has registered
 * the route.
 */
#include "browser/DeviceSearch.h"

#include "base/Session.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "wire/Extensions.h"
#include "wire/MessageCodes.h"

namespace korvane {

DeviceSearch::DeviceSearch(const Session& session, Sender& sender, QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender)
{
    connect(&m_session, &Session::serverExtensionsChanged, this, [this] { emit availabilityChanged(available()); });
}

void DeviceSearch::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kSearchAll, [this](const Message& message) {
        // An answer that does not read is dropped: the window keeps waiting for its own.
        if (const std::optional<search::Page> page = search::ParseAnswer(message.payload))
            emit pageArrived(*page);
    });
}

bool DeviceSearch::available() const
{
    return m_session.serverExtensions().contains(extensions::kSearch);
}

int DeviceSearch::find(const QByteArray& text, int offset)
{
    if (!available() || !m_session.loggedIn() || text.isEmpty() || text.size() > search::kMaxTextBytes)
        return 0;
    // Tags run 1, 2, … up to search::kMaxTag and then wrap to 1, so 0 is never used and can mean
    // that nothing was sent.
    m_lastTag = m_lastTag >= search::kMaxTag ? 1 : m_lastTag + 1;
    // The offset is clamped into 0..search::kCap; for example, -5 is sent as 0.
    if (!m_sender.send(code::kSearchAll, search::MakeRequest({m_lastTag, qBound(0, offset, search::kCap), text})))
        return 0;
    return m_lastTag;
}

} // namespace korvane
