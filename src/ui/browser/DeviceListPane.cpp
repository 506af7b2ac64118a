/*
 * Drives the device list view of the browser: it sets up the view, fills the model from the
 * session's device index (all entries, or those matching the search box text encoded to GBK), and
 * turns selection, menu items, Enter and double-click into signals for the window to act on. A
 * device chosen elsewhere can be stored as awaited; each full index reply tries to select it, and
 * choosing a tree node forgets it. Event filters on the view and on its viewport supply the
 * right-click menu and the Ctrl+A and Enter keys.
 */
#include "ui/browser/DeviceListPane.h"

#include "base/Session.h"
#include "browser/BrowserOptions.h"
#include "browser/OrgBrowser.h"
#include "text/Gbk.h"
#include "ui/browser/DeviceListModel.h"
#include "wire/Permissions.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace korvane {

DeviceListPane::DeviceListPane(OrgBrowser& browser, BrowserOptions& options, QListView* list, QLineEdit* searchEdit,
                               QPushButton* searchButton, QObject* parent)
    : QObject(parent),
      m_browser(browser),
      m_options(options),
      m_list(list),
      m_searchEdit(searchEdit),
      m_searchButton(searchButton),
      m_model(new DeviceListModel(browser.session().deviceIndex(), this))
{
    m_model->setShowNames(m_options.showDeviceNames());
    m_list->setModel(m_model);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(32, 32));
    m_list->setGridSize(QSize(96, 64));
    m_list->setUniformItemSizes(true);
    // Batched layout places 2000 items per pass, so a large index is laid out in steps.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(2000);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listViewport = m_list->viewport();
    // The viewport receives the mouse events and the view itself the keys, so both carry the
    // filter.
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
    // Planning starts disabled; popupMenu enables it when a row is current and the pane is online.
    m_planAction->setEnabled(false);
    connect(m_planAction, &QAction::triggered, this, &DeviceListPane::planForCurrent);
    m_menu->addSeparator();
    add(m_menu, QStringLiteral(u"删除(&D)"))->setEnabled(false);
    m_menu->addSeparator();
    // Refresh is passed on as a signal; the window connects it to the tree's unit selection.
    connect(add(m_menu, QStringLiteral(u"刷新(&E)")), &QAction::triggered, this, &DeviceListPane::refreshRequested);
}

void DeviceListPane::applyIndexReply()
{
    // The search button stays off while the model resets.
    m_searchButton->setEnabled(false);
    m_model->showAll();
    m_searchButton->setEnabled(true);
    emit countChanged(QStringLiteral(u"索引数据共： %1 个").arg(m_browser.session().deviceIndex().size()));
    // A device awaited from the search over every unit is selected once the full list holds it.
    selectAwaited();
}

void DeviceListPane::fillDeviceList(bool matchingOnly)
{
    m_searchButton->setEnabled(false);
    if (matchingOnly)
        m_model->showRows(m_browser.session().deviceIndex().match(gbk::encode(m_searchEdit->text())));
    else
        m_model->showAll();
    m_searchButton->setEnabled(true);
    // The count is of shown rows, so after a search it is the number of matches.
    emit countChanged(QStringLiteral(u"索引数据： %1 个").arg(m_model->rowCount()));
}

void DeviceListPane::toggleDeviceNames()
{
    m_options.setShowDeviceNames(!m_options.showDeviceNames());
    m_model->setShowNames(m_options.showDeviceNames());
    // A names change alters every caption, so every entry is listed again and any search result is
    // dropped.
    fillDeviceList(false);
}

void DeviceListPane::clearView()
{
    m_model->clear();
}

void DeviceListPane::onNodeChosen()
{
    m_awaitedDevice.clear();
    clearView();
}

void DeviceListPane::selectWhenListed(const QByteArray& deviceId)
{
    m_awaitedDevice = deviceId;
    if (!m_searchEdit->text().isEmpty())
        m_searchEdit->clear();
}

bool DeviceListPane::selectAwaited()
{
    if (m_awaitedDevice.isEmpty())
        return false;
    // The id is looked up in the index itself; when it is absent the awaited id stays for the next
    // reply.
    const qsizetype entry = m_browser.session().deviceIndex().findById(m_awaitedDevice);
    if (entry < 0)
        return false; // another list: the one asked for is still coming
    // A linear scan finds the row showing that entry; the awaited id is cleared only when it is
    // selected.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->entryOf(row) != entry)
            continue;
        const QModelIndex index = m_model->index(row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index, QAbstractItemView::PositionAtCenter);
        m_list->setFocus();
        m_awaitedDevice.clear();
        return true;
    }
    return false;
}

void DeviceListPane::setEnabled(bool enabled)
{
    m_list->setEnabled(enabled);
}

int DeviceListPane::currentRow() const
{
    // Selected indexes come in no set order, so the smallest row is taken: rows 7, 2 and 5 give 2.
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
    // Toggle over rows 0 to rows - 1 flips every row: selected rows drop out and the rest join.
    QItemSelection all(m_model->index(0), m_model->index(rows - 1));
    m_list->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void DeviceListPane::popupMenu(const QPoint& globalPos)
{
    const bool hasCurrent = currentRow() >= 0;
    m_browseAction->setEnabled(hasCurrent);
    // Auditors read but change nothing; labels are not for them.
    m_labelAction->setEnabled(hasCurrent && !m_offline
                              && m_browser.session().user().permissionLevel != kAuditorLevel);
    m_planAction->setEnabled(hasCurrent && !m_offline);
    m_menu->popup(globalPos);
}

void DeviceListPane::browseCurrent()
{
    // With nothing selected there is nothing to open.
    const int row = currentRow();
    if (row >= 0)
        emit browseRequested(m_model->entry(row));
}

void DeviceListPane::labelSelected()
{
    QList<int> rows;
    // Selected indexes may come in any order; sorting and unique give each row once, in list
    // order.
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<DeviceEntry> devices;
    for (const int row : rows)
        devices.append(m_model->entry(row));
    emit labelsRequested(devices);
}

void DeviceListPane::planForCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The caption bytes follow the name display, so the plan key is the number or the name, as the
    // list shows it.
    emit plansRequested(m_model->entry(row), m_model->captionBytes(row));
}

bool DeviceListPane::eventFilter(QObject* watched, QEvent* event)
{
    // A right-button release on the viewport opens the menu and is taken, so the view does not see
    // it.
    if (watched == m_listViewport && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        popupMenu(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Every Ctrl+A is taken here; only the one with Ctrl alone selects.
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            if (key->modifiers() == Qt::ControlModifier)
                selectAll();
            return true; // with Shift or Alt as well: nothing
        }
        // Enter opens the current device and does not reach the view.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            browseCurrent();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane
