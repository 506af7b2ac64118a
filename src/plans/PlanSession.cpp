/*
 * Sends plan requests for the device of the latest opening and routes their replies to signals,
 * dropping every reply while the session is closed. open and close pair through a counter, so only
 * the newest opening can close the session.
 */
#include "plans/PlanSession.h"

#include "base/Session.h"
#include "net/Dispatcher.h"
#include "net/Sender.h"
#include "plans/PlanPayloads.h"
#include "text/PayloadText.h"
#include "wire/MessageCodes.h"

namespace korvane {

PlanSession::PlanSession(const Session& session, Sender& sender, QObject* parent)
    : QObject(parent), m_session(session), m_sender(sender)
{}

void PlanSession::installRoutes(Dispatcher& dispatcher)
{
    dispatcher.on(code::kPlanFetch, [this](const Message& m) {
        if (m_open)
            emit itemsArrived(ParsePlanItems(m.payload));
    });
    dispatcher.on(code::kPlanSave, [this](const Message& m) {
        if (!m_open)
            return;
        // The fetch is sent before the signal, so every save answer is followed by a reload of the
        // list.
        fetch();
        emit saveAnswered(PayloadText(m.payload).toByteArray());
    });
    dispatcher.on(code::kPlanUsers, [this](const Message& m) {
        if (m_open)
            emit usersArrived(ParsePlanUsers(m.payload));
    });
}

int PlanSession::open(const QByteArray& deviceText)
{
    m_open = true;
    m_deviceText = deviceText;
    fetch();
    // Example: a first open returns 1 and a second returns 2, after which close(1) leaves the
    // session open.
    return ++m_opening;
}

void PlanSession::close(int opening)
{
    if (opening == m_opening)
        m_open = false;
}

void PlanSession::fetch()
{
    m_sender.send(code::kPlanFetch, PlanFetchPayload(m_session.user().userName, m_deviceText));
}

void PlanSession::save(const QList<PlanRow>& rows)
{
    m_sender.send(code::kPlanSave, PlanSavePayload(m_session.user().userName, m_deviceText, rows));
}

void PlanSession::requestUsers()
{
    m_sender.send(code::kPlanUsers, {});
}

} // namespace korvane
