/*
 * Runs the device list view: a model over the client's device index shown as an icon grid, a
 * search box that narrows it, and a context menu whose actions pass the chosen devices to other
 * features through signals and fields of client.records. Right-clicks and keys arrive through
 * event filters on the list and its viewport.
 */
#include "browser/ui/DeviceListPane.h"

#include "accounts/LoginRules.h"
#include "base/ConfigFile.h"
#include "browser/ui/DeviceListModel.h"
#include "core/Client.h"
#include "text/Gbk.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace korvane {

DeviceListPane::DeviceListPane(Client& client, QListView* list, QLineEdit* searchEdit, QPushButton* searchButton,
                               QObject* parent)
    : QObject(parent),
      m_client(client),
      m_list(list),
      m_searchEdit(searchEdit),
      m_searchButton(searchButton),
      m_model(new DeviceListModel(client.records.deviceIndex, this))
{
    // The model takes the name-or-number choice read at start-up before the view first shows it.
    m_model->setShowNames(m_client.records.state.showDeviceNames);
    m_list->setModel(m_model);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(32, 32));
    m_list->setGridSize(QSize(96, 64));
    m_list->setUniformItemSizes(true);
    // Batched mode lays out 2000 items per pass, so events are processed between batches when the
    // index is large.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(2000);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listViewport = m_list->viewport();
    // Mouse releases go to the viewport, not the list, so the viewport gets its own filter for the
    // right-click menu; the list's filter handles key presses.
    m_listViewport->installEventFilter(this);
    m_list->installEventFilter(this);
    buildMenu();

    connect(m_searchButton, &QPushButton::clicked, this, [this] { fillDeviceList(true); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { fillDeviceList(true); });
    connect(m_list, &QListView::doubleClicked, this, &DeviceListPane::browseCurrent);
}

void DeviceListPane::buildMenu()
{
    m_menu = new QMenu(QStringLiteral(u"右键菜单(&Y)"), m_list);
    m_menu->setObjectName(QStringLiteral(u"右键菜单(&Y)"));
    auto add = [](QMenu* menu, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(caption);
        return action;
    };
    QMenu* select = m_menu->addMenu(QStringLiteral(u"选择(&S)"));
    select->setObjectName(QStringLiteral(u"选择(&S)"));
    connect(add(select, QStringLiteral(u"反向选中(&R)")), &QAction::triggered, this, &DeviceListPane::invertSelection);
    connect(add(select, QStringLiteral(u"全选(&A)")), &QAction::triggered, this, &DeviceListPane::selectAll);
    m_browseAction = add(m_menu, QStringLiteral(u"浏览(&O)"));
    connect(m_browseAction, &QAction::triggered, this, &DeviceListPane::browseCurrent);
    m_labelAction = add(m_menu, QStringLiteral(u"生成二维码(&T)"));
    connect(m_labelAction, &QAction::triggered, this, &DeviceListPane::labelSelected);
    m_planAction = add(m_menu, QStringLiteral(u"计划定制(&P)"));
    // It starts disabled; popupMenu enables it whenever a row is selected.
    m_planAction->setEnabled(false);
    connect(m_planAction, &QAction::triggered, this, &DeviceListPane::planForCurrent);
    m_menu->addSeparator();
    add(m_menu, QStringLiteral(u"删除(&D)"))->setEnabled(false);
    m_menu->addSeparator();
    connect(add(m_menu, QStringLiteral(u"刷新(&E)")), &QAction::triggered, this, &DeviceListPane::refreshRequested);
}

void DeviceListPane::applyIndexReply()
{
    m_searchButton->setEnabled(false);
    m_model->showAll();
    m_searchButton->setEnabled(true);
    // This counts the whole device index, not the model's rows.
    emit countChanged(QStringLiteral(u"索引数据共： %1 个").arg(m_client.records.deviceIndex.size()));
}

void DeviceListPane::fillDeviceList(bool matchingOnly)
{
    m_searchButton->setEnabled(false);
    // With matchingOnly, the text is encoded as GBK so it compares with the index's bytes, and
    // only matching rows are shown; otherwise every row is shown.
    if (matchingOnly)
        m_model->showRows(m_client.records.deviceIndex.match(gbk::encode(m_searchEdit->text())));
    else
        m_model->showAll();
    m_searchButton->setEnabled(true);
    // This counts the model's rows, so after a search it is the number of hits.
    emit countChanged(QStringLiteral(u"索引数据： %1 个").arg(m_model->rowCount()));
}

void DeviceListPane::toggleDeviceNames()
{
    ClientState& state = m_client.records.state;
    state.showDeviceNames = !state.showDeviceNames;
    // The choice is saved at once under the display-list key. The list is then refilled in full,
    // which drops any search filter.
    m_client.config.write(config::kDisplayList, state.showDeviceNames ? "y" : "");
    m_model->setShowNames(state.showDeviceNames);
    fillDeviceList(false);
}

void DeviceListPane::clearView()
{
    m_model->clear();
}

void DeviceListPane::setEnabled(bool enabled)
{
    m_list->setEnabled(enabled);
}

int DeviceListPane::currentRow() const
{
    // With extended selection the first selected index need not be the top one, so the smallest
    // row is taken: selecting rows 7, 2 and 5 gives 2. With no selection the result is -1.
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return -1;
    int first = selected.first().row();
    for (const QModelIndex& index : selected)
        first = qMin(first, index.row());
    return first;
}

void DeviceListPane::selectAll()
{
    m_list->selectAll();
}

void DeviceListPane::invertSelection()
{
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // Toggling one range from row 0 to the last row flips every row: selected rows become
    // unselected and the rest become selected.
    QItemSelection all(m_model->index(0), m_model->index(rows - 1));
    m_list->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void DeviceListPane::popupMenu(const QPoint& globalPos)
{
    // The actions are enabled from the current selection each time the menu opens, not when the
    // selection changes.
    const bool hasCurrent = currentRow() >= 0;
    m_browseAction->setEnabled(hasCurrent);
    // Auditors read but change nothing; labels are not for them.
    m_labelAction->setEnabled(hasCurrent && m_client.records.user.permissionLevel != kAuditorLevel);
    m_planAction->setEnabled(hasCurrent);
    m_menu->popup(globalPos);
}

void DeviceListPane::browseCurrent()
{
    const int row = currentRow();
    // With no selection, browseRequested still fires, carrying 0.
    emit browseRequested(row < 0 ? 0 : m_model->itemValue(row));
}

void DeviceListPane::labelSelected()
{
    QList<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        rows.append(index.row());
    // Rows are sorted so labels are queued in list order, whatever order the user selected them
    // in.
    std::sort(rows.begin(), rows.end());
    QList<int> items;
    for (const int row : rows)
        items.append(m_model->itemValue(row));
    // The queue is stored in the shared records before the signal fires, so the handler finds it
    // filled.
    m_client.records.labelQueue = items;
    emit labelsRequested();
}

void DeviceListPane::planForCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_client.records.planTarget = gbk::encode(m_model->caption(row));
    emit plansRequested();
}

bool DeviceListPane::eventFilter(QObject* watched, QEvent* event)
{
    // A right-button release on the viewport opens the menu at the cursor and is consumed, so the
    // view does not also handle it.
    if (watched == m_listViewport && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        popupMenu(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            if (key->modifiers() == Qt::ControlModifier)
                selectAll();
            return true; // with Shift or Alt as well: nothing
        }
        // Return and Enter browse the top selected device instead of getting the view's default
        // handling.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            browseCurrent();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane
