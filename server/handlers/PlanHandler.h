#pragma once

#include "store/PlanStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <variant>

namespace korvane::server {

class Router;
class Session;
struct ServerContext;

// A device's plan: read ("计取") and saved ("计添"); and the reminders its items send when
// their time comes.
class PlanHandler
{
public:
    static constexpr qsizetype kMaxContentBytes = 1000;
    static constexpr qsizetype kMaxRecipientsBytes = 4000;

    explicit PlanHandler(ServerContext& context) : m_context(context) {}
    void install(Router& router);

    // The items as the reply of "计取": six fields joined by "[&1&]", items joined by "\r\n".
    static QByteArray ItemsText(const QList<PlanItem>& items);

    // Shows the reminder of a plan item that fires in `minute` as a notice to every session of
    // its recipients.
    void remind(const PlanItem& item, const QDateTime& minute);
    // The reminder another server fired, announced as "id minute" (the minute in ISO form).
    void remindAnnounced(QByteArrayView announcement);

private:
    void read(Session& session, QByteArrayView payload);
    void save(Session& session, QByteArrayView payload);

    // Whether the user may see (or, with `change`, edit) the plan of a device text. A text that
    // names no device is a free plan that any user with a level may use.
    bool allowed(Session& session, QByteArrayView deviceText, bool change) const;

    // The change one item of "计添" asks for, or the reason it is refused.
    std::variant<PlanChange, QString> parseItem(QByteArrayView text, Session& session) const;

    ServerContext& m_context;
};

} // namespace korvane::server
