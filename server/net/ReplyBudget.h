#pragma once

#include <QHash>
#include <QtGlobal>

namespace korvane::server {

class Session;

// The bytes of replies written but not yet taken by the clients, all sessions together. Each
// session reports what it holds; when the total passes the cap, the sessions holding the most
// are closed until it is under the cap again. A session whose client reads holds little for
// long, so the ones closed are those that ask and never read.
class ReplyBudget
{
public:
    explicit ReplyBudget(qint64 capBytes) : m_cap(capBytes) {}

    // `session` now holds `unsent` bytes. May close sessions (possibly `session` itself).
    void update(Session* session, qint64 unsent);
    void remove(Session* session);

    qint64 total() const { return m_total; }

private:
    QHash<Session*, qint64> m_held;
    qint64 m_total = 0;
    const qint64 m_cap;
};

} // namespace korvane::server
