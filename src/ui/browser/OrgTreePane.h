#pragma once

#include <QObject>

class QMenu;
class QTreeWidget;

namespace korvane {

class OrgBrowser;
struct OrgTree;

// The organization tree of the main window: rebuilt from each "树名" reply; choosing a node asks
// for its device index when the user's level allows it; a right press offers a refresh.
class OrgTreePane : public QObject
{
    Q_OBJECT

public:
    OrgTreePane(OrgBrowser& browser, QTreeWidget* tree, QObject* parent = nullptr);

    void requestTree();
    void applyTree(const OrgTree& tree);
    // Asks for the device index of the current node, when it may be browsed.
    void selectUnit();
    // Makes the node `value` current and asks for its device index (again, when it was current
    // already). False when the tree has no such node.
    bool selectNode(int value);

    QMenu* menu() const { return m_menu; }

signals:
    // The device list view is to be emptied (not the index): on every rebuild and every choice
    // of a node.
    void deviceViewCleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_treeViewport = nullptr; // kept: the filter may run while the view is being destroyed
    OrgBrowser& m_browser;
    QTreeWidget* m_tree;
    QMenu* m_menu;
    bool m_rebuilding = false;
};

} // namespace korvane
