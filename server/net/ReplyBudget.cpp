/*
 * Keeps each session's unsent reply bytes and a running total, closing the largest holders while
 * the total exceeds the cap.
 */
#include "net/ReplyBudget.h"

#include "net/NetworkLog.h"
#include "net/Session.h"

namespace korvane::server {

void ReplyBudget::update(Session* session, qint64 unsent)
{
    qint64& held = m_held[session];
    m_total += unsent - held;
    held = unsent;
    // A session holding nothing leaves the map, so only sessions holding bytes can be closed
    // below.
    if (unsent == 0)
        m_held.remove(session);
    while (m_total > m_cap && !m_held.isEmpty()) {
        auto largest = m_held.cbegin();
        for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
            if (it.value() > largest.value())
                largest = it;
        }
        Session* victim = largest.key();
        qCWarning(lcNetwork) << victim->peer() << "holds" << largest.value() << "unsent bytes while all sessions hold"
                             << m_total << "; closing";
        // Taking it out first corrects the total, so the loop cannot pick it again.
        remove(victim);
        victim->close();
    }
}

void ReplyBudget::remove(Session* session)
{
    m_total -= m_held.take(session);
}

} // namespace korvane::server
