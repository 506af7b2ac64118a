#pragma once

#include "plans/PlanRow.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

namespace korvane {

class Dispatcher;
class Sender;
class Session;

// The protocol state of the plan editor: the plan of one device fetched ("计取") and saved
// ("计添"), and the user list of the people chooser ("用一"). The editor opens and closes the
// session; replies that arrive while it is closed are dropped.
class PlanSession : public QObject
{
    Q_OBJECT

public:
    PlanSession(const Session& session, Sender& sender, QObject* parent = nullptr);

    // Routes "计取", "计添" and "用一".
    void installRoutes(Dispatcher& dispatcher);

    // The editor opened for `deviceText`: replies are taken from now on, and "计取" is sent.
    // Returns the opening's number, which closes it.
    int open(const QByteArray& deviceText);
    // The editor of that opening closed: replies are dropped from now on. An editor destroyed
    // late, after another has opened, leaves the newer opening alone.
    void close(int opening);
    bool isOpen() const { return m_open; }
    const QByteArray& deviceText() const { return m_deviceText; }

    // Sends "计取" for the open device.
    void fetch();
    // Sends "计添" with the rows of the open device (see PlanSavePayload).
    void save(const QList<PlanRow>& rows);
    // Sends "用一" with an empty payload.
    void requestUsers();

    // The current local time, read where the editor fills its time boxes. Tests replace it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

signals:
    // "计取": the plan of the open device, rows of exactly six fields.
    void itemsArrived(const QList<PlanRow>& rows);
    // "计添": the server's text for the user; "计取" has been sent again.
    void saveAnswered(const QByteArray& text);
    // "用一": the names to choose from, without "@all".
    void usersArrived(const QList<QByteArray>& names);

private:
    const Session& m_session;
    Sender& m_sender;
    QByteArray m_deviceText;
    bool m_open = false;
    int m_opening = 0;
};

} // namespace korvane
