/*
 * Builds and runs the plan editor of one device. The constructor places every control at its
 * design place, connects the PlanSession's items, save answers and user list to the window, and
 * opens the session for the device; the destructor closes that same opening. The type list drives
 * the four time boxes through switchType, and the m_switching and m_filling flags decide when
 * rangeCheck runs and how often. Added rows come from CheckNewItem, and rows() encodes the tree
 * back to GBK for saving. One right-click menu serves both the plan list and the people list,
 * chosen by which viewport the event filter caught, and m_changed guards closing.
 */
#include "ui/plans/PlanWindow.h"

#include "base/Prompter.h"
#include "plans/PlanPayloads.h"
#include "plans/PlanRules.h"
#include "plans/PlanSession.h"
#include "plans/PlanTypes.h"
#include "text/Gbk.h"
#include "ui/plans/PeopleChooser.h"
#include "ui/plans/TimeSpinBox.h"
#include "widgets/CaptionLabel.h"
#include "widgets/DesignPlace.h"
#include "widgets/PartStatusBar.h"
#include "widgets/ScreenFit.h"
#include "widgets/SingleLineValidator.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace korvane {
namespace {

// The order must match the header labels in buildControls and the field order in appendRow and
// rows(); kColumnCount sizes the width and field arrays, so a new column must be added in all of
// them.
enum Column {
    kId,
    kDevice,
    kRecipients,
    kType,
    kTime,
    kContent,
    kMark,
    kColumnCount
};

} // namespace

PlanWindow::PlanWindow(PlanSession& plans, Prompter& prompter, const QByteArray& deviceText, QWidget* parent)
    : QWidget(parent, Qt::Window), m_plans(plans), m_prompter(prompter)
{
    setObjectName(QStringLiteral("PlanWindow"));
    setWindowTitle(QStringLiteral(u"计划定制"));
    setGeometry(50, 50, 604, 451);
    setFixedSize(604, 451);
    KeepOnScreen(this);
    buildControls();
    buildMenu();

    PlanSession& session = m_plans;
    connect(&session, &PlanSession::itemsArrived, this, &PlanWindow::showItems);
    connect(&session, &PlanSession::saveAnswered, this,
            [this](const QByteArray& text) { m_statusBar->setPartText(0, gbk::decode(text)); });
    connect(&session, &PlanSession::usersArrived, m_chooser, &PeopleChooser::setNames);

    // Open: the designed layout is that of "时", chosen without running the switch.
    m_changed = false;
    m_typeList->setCurrentIndex(int(PlanType::Hour));
    m_deviceEdit->setText(gbk::decode(deviceText));
    // The connections are made before open, so anything the session emits from then on already
    // reaches this window; m_opening is the token the destructor hands back to close.
    m_opening = session.open(deviceText);
}

PlanWindow::~PlanWindow()
{
    // Closes only this window's opening, using the token that open returned in the constructor.
    m_plans.close(m_opening);
}

void PlanWindow::buildControls()
{
    m_captions = placeControl(
        new CaptionLabel(
            QStringLiteral(
                u"设备名称\r\n\r\n\r\n通知人员\r\n\r\n\r\n任务类型\r\n\r\n\r\n消息内容\r\n\r\n\r\n计划列表\r\n"),
            this, 12.5),
        "透明标签1", 8, 14, 56, 162);
    m_deviceEdit = placeControl(new QLineEdit(this), "编辑框1", 64, 8, 104, 24);
    // Shows the device the window was opened for and cannot be edited; addItem reads it back as
    // the device of every new row.
    m_deviceEdit->setEnabled(false);
    m_recipientsEdit = placeControl(new QLineEdit(this), "编辑框2", 64, 46, 280, 24);
    m_chooseButton = placeControl(new QPushButton(QStringLiteral(u"选择人员&E"), this), "按钮5", 360, 48, 80, 24);
    m_typeList = placeControl(new QComboBox(this), "组合框1", 64, 84, 56, 20);
    // Items are added in PlanType order, so a combo index and a PlanType convert directly, as in
    // setCurrentIndex(int(PlanType::Hour)) and PlanTypeAt(index).
    for (int i = 0; i < kPlanTypeCount; ++i)
        m_typeList->addItem(gbk::decode(PlanTypeText(PlanType(i))));

    // The designed boxes are those of "时"; the third holds "1" while hidden.
    const int boxX[] = {145, 211, 279, 348};
    const char* boxNames[] = {"编辑框3", "编辑框5", "编辑框6", "编辑框7"};
    const std::pair<int, int> designLimits[] = {{0, 23}, {0, 59}, {0, 59}, {0, 59}};
    for (int i = 0; i < 4; ++i) {
        TimeSpinBox* box = placeControl(new TimeSpinBox(this), boxNames[i], boxX[i], 84, 24, 24);
        box->setLimits(designLimits[i].first, designLimits[i].second);
        box->setVisible(i < 2);
        m_timeBoxes[i] = box;
    }
    // Set before the textChanged connections below exist, so this text starts no range check.
    m_timeBoxes[2]->setText(QStringLiteral("1"));
    for (int i = 0; i < 4; ++i) {
        connect(m_timeBoxes[i], &TimeSpinBox::textChanged, this, [this, i] {
            // While fillBox writes a box, this check is skipped; fillBox then runs it itself,
            // exactly once.
            if (!m_filling)
                rangeCheck(i);
        });
    }
    m_hint = placeControl(new QLabel(this), "提示", 190, 85, 370, 24);
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const char* unitNames[] = {"单位1", "单位2", "单位3", "单位4"};
    for (int i = 0; i < 4; ++i) {
        // Right after its box, before the next one begins.
        m_units[i] = placeControl(new QLabel(this), unitNames[i], boxX[i] + 26, 85, 28, 24);
        m_units[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Captions only show: clicks go to the boxes and their arrows.
    for (QLabel* label : {m_hint, m_units[0], m_units[1], m_units[2], m_units[3]}) {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Matches the Hour layout the constructor selects without running switchType.
    showHint(LayoutFor(PlanType::Hour));
    m_contentEdit = placeControl(new QLineEdit(this), "编辑框4", 64, 117, 280, 24);
    for (QLineEdit* edit : {m_recipientsEdit, m_contentEdit})
        edit->setValidator(new SingleLineValidator(edit));

    m_addButton = placeControl(new QPushButton(QStringLiteral(u"加入列表&J"), this), "按钮1", 112, 152, 80, 24);
    m_saveButton = placeControl(new QPushButton(QStringLiteral(u"保存计划&S"), this), "按钮2", 232, 152, 80, 24);
    for (QPushButton* button : {m_chooseButton, m_addButton, m_saveButton})
        button->setAutoDefault(false);

    m_planList = placeControl(new QTreeWidget(this), "超表1", 2, 183, 590, 192);
    m_planList->setColumnCount(kColumnCount);
    m_planList->setHeaderLabels({QStringLiteral("ID"), QStringLiteral(u"设备名称"), QStringLiteral(u"通知人员"),
                                 QStringLiteral(u"任务类型"), QStringLiteral(u"任务时间"), QStringLiteral(u"消息内容"),
                                 QStringLiteral(u"修改标识")});
    m_planList->setRootIsDecorated(false);
    m_planList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_planList->setAllColumnsShowFocus(true);
    const int widths[kColumnCount] = {48, 80, 110, 60, 80, 140, 60};
    for (int c = 0; c < kColumnCount; ++c)
        m_planList->setColumnWidth(c, widths[c]);
    // The list itself gets the Delete key releases and its viewport gets the context menu events;
    // eventFilter tells them apart by the watched object.
    m_planList->installEventFilter(this);
    m_planList->viewport()->installEventFilter(this);

    m_statusBar = placeControl(new PartStatusBar({}, this), "状态条1", 0, 420, 653, 20);

    // The chooser covers the input area and the plan list while it is shown.
    m_chooser = placeControl(new PeopleChooser(this), "分组框1", 8, 80, 576, 328);
    m_chooser->hide();
    // Placed after the plan list and input controls, so raising it keeps it above them when shown.
    m_chooser->raise();
    // Lets a right click in the people list open the shared menu through eventFilter.
    m_chooser->list()->viewport()->installEventFilter(this);

    // activated fires only on a user's choice, never on setCurrentIndex, so the constructor's
    // selection does not switch.
    connect(m_typeList, &QComboBox::activated, this, &PlanWindow::switchType);
    connect(m_addButton, &QPushButton::clicked, this, &PlanWindow::addItem);
    connect(m_saveButton, &QPushButton::clicked, this, &PlanWindow::save);
    connect(m_chooseButton, &QPushButton::clicked, this, &PlanWindow::openChooser);
    // The chooser's "|"-joined names become the recipients text as they are, replacing what was
    // typed there.
    connect(m_chooser, &PeopleChooser::taken, m_recipientsEdit, &QLineEdit::setText);
}

void PlanWindow::buildMenu()
{
    m_menu = new QMenu(QStringLiteral(u"右键"), this);
    m_menu->setObjectName(QStringLiteral(u"右键"));
    auto add = [this](const QString& caption) {
        QAction* action = m_menu->addAction(caption);
        action->setObjectName(caption);
        return action;
    };
    // Kept so the two popup functions can show or hide it for each list.
    m_markAction = add(QStringLiteral(u"删除"));
    connect(m_markAction, &QAction::triggered, this, &PlanWindow::markRows);
    connect(add(QStringLiteral(u"反选")), &QAction::triggered, this, &PlanWindow::invertSelection);
    connect(add(QStringLiteral(u"全选")), &QAction::triggered, this, &PlanWindow::selectAll);
}

void PlanWindow::switchType(int index)
{
    const PlanTypeLayout& layout = LayoutFor(PlanTypeAt(index));
    // fillBox can show a prompt, and the window may be destroyed while it is open; this pointer
    // tells the loops below to stop.
    QPointer<PlanWindow> self(this);
    m_timeBoxes[0]->show();
    // Box 0 is cleared next, and its range check stays off until the end of the switch; since
    // fillBox calls rangeCheck, which also skips box 0 while this is set, the filled first box is
    // never range-checked during a switch.
    m_switching = true;
    // Read once, so every box is filled from the same instant.
    const QDateTime now = m_plans.clock();
    m_timeBoxes[0]->setText(QString());
    for (int i = 1; i < 4; ++i)
        m_timeBoxes[i]->hide();
    // Hidden boxes keep their earlier limits, and addItem still reads them.
    for (int i = 0; i < 4; ++i) {
        const TimeBox& box = layout.boxes[i];
        if (box.shown)
            m_timeBoxes[i]->setLimits(box.lower, box.upper);
    }
    for (int i = 0; i < 4 && self; ++i) {
        if (layout.boxes[i].fill != TimeFill::Nothing)
            fillBox(i, FillText(layout.boxes[i].fill, now));
    }
    // If the window is gone, nothing is left to update.
    if (!self)
        return;
    showHint(layout);
    // The boxes are shown only after filling, so the user never sees the half-switched values.
    for (int i = 0; i < 4; ++i) {
        if (layout.boxes[i].shown)
            m_timeBoxes[i]->show();
    }
    m_switching = false;
}

void PlanWindow::showHint(const PlanTypeLayout& layout)
{
    m_hint->setText(layout.hint);
    // The sentence of "分" has the room right of the one box; the unit words stand each beside
    // its box, so that none lies over a box.
    m_hint->setVisible(layout.units.isEmpty());
    for (int i = 0; i < 4; ++i) {
        // value(i) gives an empty string past the end of the list, so unused unit labels are
        // blanked before they are hidden.
        m_units[i]->setText(layout.units.value(i));
        m_units[i]->setVisible(i < layout.units.size());
    }
}

void PlanWindow::fillBox(int box, const QString& text)
{
    // Filled as typing would, but checked exactly once, also when the text was already there.
    m_filling = true;
    m_timeBoxes[box]->setText(text);
    m_filling = false;
    // Runs after m_filling is cleared, so it happens even when setText emitted nothing because the
    // text did not change.
    rangeCheck(box);
}

void PlanWindow::rangeCheck(int box)
{
    // See m_switching: the first box is cleared and refilled during a switch and must not complain
    // meanwhile.
    if (box == 0 && m_switching)
        return;
    TimeSpinBox* edit = m_timeBoxes[box];
    // An empty result means the text is accepted; otherwise it carries the prompt message and the
    // replacement text.
    const auto fix = CheckRange(edit->text(), edit->lower(), edit->upper());
    if (!fix)
        return;
    // The prompt may run its own event loop, during which the box can be destroyed; the text is
    // replaced only if the box is still there.
    QPointer<TimeSpinBox> alive(edit);
    m_prompter.show(fix->message, box::kOk);
    // setText emits textChanged, which runs rangeCheck again on the replacement unless a fill is
    // in progress.
    if (alive)
        edit->setText(fix->text);
}

void PlanWindow::addItem()
{
    NewItemInput input;
    input.deviceText = gbk::encode(m_deviceEdit->text());
    input.recipients = m_recipientsEdit->text();
    input.content = m_contentEdit->text();
    input.type = PlanTypeAt(m_typeList->currentIndex());
    for (int i = 0; i < 4; ++i)
        input.boxes[i] = {m_timeBoxes[i]->text(), m_timeBoxes[i]->lower(), m_timeBoxes[i]->upper()};
    // Holds either an ItemRefused with its message or the PlanRow to append.
    const auto result = CheckNewItem(input);
    if (const auto* refused = std::get_if<ItemRefused>(&result)) {
        m_prompter.show(refused->message, box::kStop);
        return;
    }
    appendRow(std::get<PlanRow>(result));
    // Set only for accepted items, so a refused add leaves the close question unchanged.
    m_changed = true;
    // A day that some months lack: the user learns when the item fires in them.
    if (const auto note = LastDayNote(input))
        m_statusBar->setPartText(0, *note);
}

void PlanWindow::appendRow(const PlanRow& row)
{
    auto* item = new QTreeWidgetItem(m_planList);
    // Listed in Column order; the index c addresses both this array and the tree columns.
    const QByteArray* fields[kColumnCount] = {&row.id,       &row.deviceText, &row.recipients, &row.taskType,
                                              &row.taskTime, &row.content,    &row.mark};
    for (int c = 0; c < kColumnCount; ++c)
        item->setText(c, gbk::decode(*fields[c]));
}

QList<PlanRow> PlanWindow::rows() const
{
    QList<PlanRow> out;
    for (int r = 0; r < m_planList->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = m_planList->topLevelItem(r);
        // Each cell is encoded back to GBK, the same form appendRow decoded it from.
        auto field = [item](int c) { return gbk::encode(item->text(c)); };
        out.append(PlanRow{field(kId), field(kDevice), field(kRecipients), field(kType), field(kTime), field(kContent),
                           field(kMark)});
    }
    return out;
}

void PlanWindow::markRows()
{
    const QList<QTreeWidgetItem*> selected = m_planList->selectedItems();
    for (QTreeWidgetItem* item : selected)
        item->setText(kMark, gbk::decode(DeleteMark()));
    // With no selected rows, nothing changed, and the close question stays as it was.
    if (!selected.isEmpty())
        m_changed = true;
}

void PlanWindow::save()
{
    // Disabled while the prompt or the save runs, so a second click cannot start another one.
    m_saveButton->setEnabled(false);
    if (m_planList->topLevelItemCount() == 0) {
        QPointer<PlanWindow> self(this);
        m_prompter.show(QStringLiteral(u"未加入计划项"), box::kStop);
        // A destroyed window must not be touched again, so the button is not re-enabled.
        if (!self)
            return;
    } else {
        // m_changed is not cleared here; only showItems clears it, when the session sends the
        // items back.
        m_plans.save(rows());
    }
    m_saveButton->setEnabled(true);
}

void PlanWindow::showItems(const QList<PlanRow>& rows)
{
    m_changed = false;
    // The list is replaced as a whole: marks and unsaved rows disappear.
    m_planList->clear();
    for (const PlanRow& row : rows)
        appendRow(row);
}

void PlanWindow::openChooser()
{
    // The user list is fetched once for each window.
    if (m_chooser->isEmpty())
        m_plans.requestUsers();
    m_chooser->show();
    m_chooser->raise();
}

void PlanWindow::selectAll()
{
    if (m_chooser->isVisible())
        m_chooser->tickAll();
    else
        m_planList->selectAll();
}

void PlanWindow::invertSelection()
{
    if (m_chooser->isVisible()) {
        m_chooser->invertTicks();
        return;
    }
    QItemSelectionModel* selection = m_planList->selectionModel();
    for (int r = 0; r < m_planList->topLevelItemCount(); ++r) {
        const QModelIndex index = m_planList->model()->index(r, 0);
        // Toggling row by row with the Rows flag inverts the selection of every whole row.
        selection->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    }
}

void PlanWindow::popupForPlanList(const QPoint& globalPos)
{
    // With no selected row, marking has nothing to act on, so no menu appears.
    if (m_planList->selectedItems().isEmpty())
        return;
    // popupForPeople hides this action, so it is shown again for the plan list.
    m_markAction->setVisible(true);
    m_menu->popup(globalPos);
}

void PlanWindow::popupForPeople(const QPoint& globalPos)
{
    // Marking rows from the people list would change rows the chooser hides, so "删除" is
    // never offered there.
    m_markAction->setVisible(false);
    m_menu->popup(globalPos);
}

bool PlanWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_planList->viewport() && event->type() == QEvent::ContextMenu) {
        popupForPlanList(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Consumed, so the list does not also handle the context menu event itself.
        return true;
    }
    if (watched == m_chooser->list()->viewport() && event->type() == QEvent::ContextMenu) {
        popupForPeople(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // Acts on the key release, and the event is consumed so the list does not handle the Delete
    // key itself.
    if (watched == m_planList && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        markRows();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PlanWindow::closeEvent(QCloseEvent* event)
{
    if (!m_changed) {
        event->accept();
        return;
    }
    // The prompt may outlive the window; if it is destroyed, the event is left alone.
    QPointer<PlanWindow> self(this);
    const int answer =
        m_prompter.show(QStringLiteral(u"计划定制发生改变，取消保存？"), box::kOkCancel | box::kQuestion);
    if (!self)
        return;
    // OK means leaving without saving; Cancel keeps the window open.
    if (answer == box::kAnswerOk)
        event->accept();
    else
        event->ignore();
}

} // namespace korvane
