#pragma once

#include "handlers/ReminderBudget.h"
#include "store/DeviceStore.h"
#include "store/PlanStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <optional>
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

    explicit PlanHandler(ServerContext& context);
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
    // names no device is nobody's plan.
    bool allowed(Session& session, QByteArrayView deviceText, bool change) const;

    // The devices a text names (by number or name). While a save is checked, each text is looked
    // up once, however many of its items name it.
    QList<DeviceRecord> devicesNamed(QByteArrayView text) const;

    // The change one item of "计添" asks for, or the reason it is refused.
    std::variant<PlanChange, QString> parseItem(QByteArrayView text, Session& session) const;

    // Whether the items of a save keep every device they touch within its bound of items; the
    // reason when not.
    QString itemsPerDeviceRefusal(const QList<PlanChange>& changes) const;

    ServerContext& m_context;
    QElapsedTimer m_clock; // the reminder budget's
    ReminderBudget m_reminders;
    mutable std::optional<QHash<QByteArray, QList<DeviceRecord>>> m_named; // set while a save is checked
};

} // namespace korvane::server
