#pragma once

#include "wire/SearchPayload.h"

#include <QByteArray>
#include <QObject>

namespace korvane {

class Dispatcher;
class Sender;
class Session;

// One search over every device the user may browse, over the server's "search" extension
// ("全搜"): the server searches its own index and answers a page of hits at a time, each with
// its unit and department. Every request gets a number of its own, and every answer comes back
// with it, so a window shows only the answer to the request it made last.
class DeviceSearch : public QObject
{
    Q_OBJECT

public:
    DeviceSearch(const Session& session, Sender& sender, QObject* parent = nullptr);

    void installRoutes(Dispatcher& dispatcher);

    // Whether the server offered the extension on this connection.
    bool available() const;

    // Asks for the hits of `text` (GBK, 1 to search::kMaxTextBytes bytes) from hit `offset` on.
    // Returns the request's number, or 0 when nothing was sent: the extension is not offered,
    // nobody is logged in, the text is empty or too long, or the connection did not take it.
    int find(const QByteArray& text, int offset);

signals:
    void pageArrived(const korvane::search::Page& page);
    // The server's answer to the extension exchange, or a lost connection.
    void availabilityChanged(bool available);

private:
    const Session& m_session;
    Sender& m_sender;
    int m_lastTag = 0;
};

} // namespace korvane
