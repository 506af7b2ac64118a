#pragma once

#include "browser/OrgTree.h"

#include <QByteArray>
#include <QObject>

namespace korvane {

class Dispatcher;
class Prompter;
class Sender;
class Session;

// The browsing feature: the organization tree ("树名") and a node's device index ("设名"),
// which replaces the session's device index. Choosing a node asks for its index only when the
// permission rule lets the user browse it.
class OrgBrowser : public QObject
{
    Q_OBJECT

public:
    OrgBrowser(Session& session, Sender& sender, Prompter& prompter, QObject* parent = nullptr);

    // Routes "树名" and "设名".
    void installRoutes(Dispatcher& dispatcher);

    const Session& session() const { return m_session; }

    // Sends "树名".
    void requestTree();
    // Asks for the device index of the node `value`: nothing for the root or a node without a
    // positive value (false); a node the user may not browse is refused with a stop box
    // (false); otherwise "设名" is sent (true).
    bool selectUnit(int value);

signals:
    // The tree reply, parsed. Nothing keeps it: a reply that arrives while no window listens is
    // dropped.
    void treeArrived(const korvane::OrgTree& tree);

private:
    Session& m_session;
    Sender& m_sender;
    Prompter& m_prompter;
};

} // namespace korvane
