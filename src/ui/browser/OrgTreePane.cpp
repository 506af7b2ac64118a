/*
 * Keeps a tree widget in step with an organization tree from the browser: applyTree rebuilds it
 * under one root node, storing each node's value in a data role. Changing the current node calls
 * selectUnit, which clears the device view and passes the node's value to the browser. selectNode
 * finds a node by value and makes it current. A right press on the viewport opens a menu whose
 * only action asks the browser for the tree again. The rebuild flag mutes the current-node signal
 * while applyTree runs.
 */
#include "ui/browser/OrgTreePane.h"

#include "browser/OrgBrowser.h"
#include "browser/OrgTree.h"
#include "text/Gbk.h"
#include "widgets/TruncatedTextTips.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace korvane {
namespace {

// Each node keeps its value here; the root gets 0, which selectUnit and selectNode refuse.
constexpr int kValueRole = Qt::UserRole;

QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& caption, int value, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(parent, {caption});
    item->setData(0, kValueRole, value);
    item->setIcon(0, icon);
    return item;
}

} // namespace

OrgTreePane::OrgTreePane(OrgBrowser& browser, QTreeWidget* tree, QObject* parent)
    : QObject(parent), m_browser(browser), m_tree(tree), m_menu(new QMenu(QStringLiteral(u"树型框右键"), tree))
{
    m_menu->setObjectName(QStringLiteral(u"树型框右键"));
    QAction* refresh = m_menu->addAction(QStringLiteral(u"刷新列表(&E)"));
    refresh->setObjectName(refresh->text());
    connect(refresh, &QAction::triggered, this, &OrgTreePane::requestTree);
    // Inside applyTree, clear() and setCurrentItem(nullptr) also change the current node; the flag
    // stops them from asking for a unit's index.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_rebuilding)
            selectUnit();
    });
    // Filtering the viewport, not the tree, is what catches mouse presses on the rows.
    m_treeViewport = m_tree->viewport();
    m_treeViewport->installEventFilter(this);
    // A long department or unit name in a narrow tree shows whole as a tooltip.
    new TruncatedTextTips(m_tree);
}

void OrgTreePane::requestTree()
{
    m_browser.requestTree();
}

void OrgTreePane::applyTree(const OrgTree& tree)
{
    const QIcon icon = m_tree->style()->standardIcon(QStyle::SP_DirIcon);

    m_rebuilding = true;
    m_tree->clear();
    emit deviceViewCleared();
    auto* root = new QTreeWidgetItem(m_tree, {QString::fromLatin1(OrgTree::kRootCaption)});
    root->setData(0, kValueRole, 0);
    root->setIcon(0, icon);
    QTreeWidgetItem* lastUnit = nullptr;
    // lastUnit is set only for units, never for departments, so a tree holding only departments
    // scrolls nowhere and leaves the root collapsed.
    auto addUnits = [&](QTreeWidgetItem* parent, const QList<OrgUnit>& units) {
        for (const OrgUnit& unit : units)
            lastUnit = addNode(parent, gbk::decode(unit.caption), unit.value, icon);
        if (!units.isEmpty())
            parent->setExpanded(true);
    };
    addUnits(root, tree.rootUnits);
    for (const OrgDepartment& department : tree.departments) {
        QTreeWidgetItem* node = addNode(root, gbk::decode(department.caption), department.value, icon);
        addUnits(node, department.units);
    }
    // Showing a unit expands its parents: the root stays collapsed when no unit was added.
    if (lastUnit)
        root->setExpanded(true);
    // The rebuild leaves no node current, so the next choice of any node, even the same value as
    // before, fires currentItemChanged.
    m_tree->setCurrentItem(nullptr);
    m_tree->clearSelection();
    if (lastUnit)
        m_tree->scrollToItem(lastUnit);
    m_rebuilding = false;
}

void OrgTreePane::selectUnit()
{
    const QTreeWidgetItem* current = m_tree->currentItem();
    const int value = current ? current->data(0, kValueRole).toInt() : 0;
    // The root (0), a missing item and any non-positive value ask for nothing and leave the device
    // view as it is.
    if (value <= 0)
        return;
    emit deviceViewCleared();
    m_browser.selectUnit(value);
}

bool OrgTreePane::selectNode(int value)
{
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it && !found; ++it) {
        if ((*it)->data(0, kValueRole).toInt() == value)
            found = *it;
    }
    // A search for 0 finds the root, yet still returns false.
    if (!found || value <= 0)
        return false;
    m_tree->scrollToItem(found);
    // Setting the item that is already current emits no signal, so the unit is asked for directly;
    // otherwise the connected lambda asks for it.
    if (m_tree->currentItem() == found) {
        selectUnit();
    } else {
        m_tree->setCurrentItem(found); // asks for the index through currentItemChanged
    }
    found->setSelected(true);
    return true;
}

bool OrgTreePane::eventFilter(QObject* watched, QEvent* event)
{
    // A right press pops up the menu and does not change the current node.
    if (watched == m_treeViewport && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        m_menu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // Consuming the press keeps the view from moving the current node and asking for a unit's
        // index.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane
