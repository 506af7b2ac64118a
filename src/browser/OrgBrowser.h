#pragma once

#include "browser/OrgTree.h"

#include <QByteArray>
#include <QList>
#include <QObject>

namespace korvane {

class Dispatcher;
class OfflineLists;
class Prompter;
class Sender;
class Session;

// The browsing feature: the organization tree ("树名") and a node's device index ("设名"),
// which replaces the session's device index. Choosing a node asks for its index only when the
// permission rule lets the user browse it. While the session is offline the tree and the lists
// come from what the offline mode saved, and nothing is sent.
class OrgBrowser : public QObject
{
    Q_OBJECT

public:
    OrgBrowser(Session& session, Sender& sender, Prompter& prompter, QObject* parent = nullptr);

    // Routes "树名" and "设名".
    void installRoutes(Dispatcher& dispatcher);
    // Where the tree and the lists come from while offline (none: nothing is shown offline).
    void setOfflineLists(OfflineLists* lists) { m_offline = lists; }
    // A refusal notice: the device list asked for last will not come.
    void onRefusal();

    const Session& session() const { return m_session; }

    // Sends "树名" (offline: shows the saved tree).
    void requestTree();
    // Asks for the device index of the node `value`: nothing for the root or a node without a
    // positive value (false); a node the user may not browse is refused with a stop box
    // (false); otherwise "设名" is sent (true). Offline, the node's saved list replaces the
    // index, or a box says that none was saved (false).
    bool selectUnit(int value);

signals:
    // The tree reply, parsed. Nothing keeps it: a reply that arrives while no window listens is
    // dropped.
    void treeArrived(const korvane::OrgTree& tree);
    // The server's replies as they came, for the offline mode to keep: the tree, and the list of
    // `node` (only when it is certain which node the reply lists).
    void treeReplyArrived(const QByteArray& payload);
    void listReplyArrived(int node, const QByteArray& payload);

private:
    Session& m_session;
    Sender& m_sender;
    Prompter& m_prompter;
    OfflineLists* m_offline = nullptr;
    QList<int> m_asked; // the nodes whose lists were asked for and have not come, oldest first
};

} // namespace korvane
