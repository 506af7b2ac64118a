/*
 * Lists the saved versions of one device's archive and shows the cell differences between them.
 * refresh asks ArchiveHistory for the list. onVersions keeps the list sorted oldest first, shows
 * it newest first and selects the top row. onChosenChanged picks the pair to compare and requests
 * any text that is neither cached in m_texts nor pending in m_requested. onVersion stores each
 * arriving text, and showDifferences runs DiffArchiveVersions once both texts are present. A
 * restore asks the user first and holds m_restoring until onRestoreDone, which emits restored and
 * asks for the list again.
 */
#include "ui/archive/HistoryWindow.h"

#include "archive/VersionDiff.h"
#include "base/Prompter.h"
#include "text/Gbk.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korvane {
namespace {

// The version number is kept in the item data, so chosenNumbers never parses the shown text.
constexpr int kNumberRole = Qt::UserRole;

QString GridName(CellDifference::Grid grid)
{
    switch (grid) {
    case CellDifference::Grid::Record:
        return QStringLiteral(u"设备档案");
    case CellDifference::Grid::Components:
        return QStringLiteral(u"主要部件");
    case CellDifference::Grid::Changes:
        return QStringLiteral(u"变更记录");
    }
    // This line is reached only for a value outside the enum.
    return {};
}

QString SizeText(qint64 bytes)
{
    // Sizes are counted in powers of 1024 and shown with one decimal.
    return QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

HistoryWindow::HistoryWindow(ArchiveHistory& history, Prompter& prompter, DeviceEntry device, QWidget* parent)
    : QWidget(parent, Qt::Window), m_history(history), m_prompter(prompter), m_device(std::move(device))
{
    setWindowTitle(QStringLiteral(u"历史版本 - %1 %2")
                       .arg(gbk::decode(m_device.deviceName()), gbk::decode(m_device.deviceNumber())));
    resize(900, 620);

    m_versionList = new QTreeWidget(this);
    m_versionList->setObjectName(QStringLiteral(u"版本列表"));
    m_versionList->setHeaderLabels(
        {QStringLiteral(u"版本"), QStringLiteral(u"保存时间"), QStringLiteral(u"保存人"), QStringLiteral(u"大小"),
         QStringLiteral(u"说明")});
    m_versionList->setRootIsDecorated(false);
    // Extended selection lets the user choose two versions to compare.
    m_versionList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_versionList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_comparison = new QLabel(this);
    m_comparison->setTextFormat(Qt::PlainText);
    m_differences = new QTreeWidget(this);
    m_differences->setObjectName(QStringLiteral(u"差异列表"));
    m_differences->setHeaderLabels({QStringLiteral(u"表格"), QStringLiteral(u"行"), QStringLiteral(u"列"),
                                    QStringLiteral(u"原值"), QStringLiteral(u"新值")});
    m_differences->setRootIsDecorated(false);
    m_differences->setSelectionMode(QAbstractItemView::NoSelection);

    m_restoreButton = new QPushButton(QStringLiteral(u"恢复此版本(&R)"), this);
    m_restoreButton->setEnabled(false);
    // The button is shown only when restoring is allowed. onChosenChanged is what enables it.
    m_restoreButton->setVisible(m_history.mayRestore());
    m_refreshButton = new QPushButton(QStringLiteral(u"刷新(&F)"), this);
    m_closeButton = new QPushButton(QStringLiteral(u"关闭(&C)"), this);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);

    auto* hint = new QLabel(QStringLiteral(u"选择一个版本，显示它与前一个版本的差异；选择两个版本，显示两者之间的差异。"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(m_refreshButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_versionList, 2);
    layout->addWidget(m_comparison);
    layout->addWidget(m_differences, 3);
    layout->addLayout(buttons);

    connect(m_versionList, &QTreeWidget::itemSelectionChanged, this, &HistoryWindow::onChosenChanged);
    connect(m_restoreButton, &QPushButton::clicked, this, &HistoryWindow::restoreChosen);
    connect(m_refreshButton, &QPushButton::clicked, this, &HistoryWindow::refresh);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_history, &ArchiveHistory::versionsArrived, this, &HistoryWindow::onVersions);
    connect(&m_history, &ArchiveHistory::versionArrived, this, &HistoryWindow::onVersion);
    connect(&m_history, &ArchiveHistory::restoreDone, this, &HistoryWindow::onRestoreDone);
    refresh();
}

void HistoryWindow::refresh()
{
    m_status->setText(QStringLiteral(u"正在读取版本列表…"));
    m_history.requestVersions(m_device.deviceId());
}

void HistoryWindow::onVersions(const QByteArray& deviceId, ArchiveHistory::Status status,
                               const QList<ArchiveVersionEntry>& versions)
{
    // Every answer slot drops answers about other devices, because ArchiveHistory may serve
    // several windows.
    if (deviceId != m_device.deviceId())
        return;
    // On failure, the previous list and m_versions stay as they were.
    if (status != ArchiveHistory::Status::Ok) {
        m_status->setText(QStringLiteral(u"服务器未给出版本列表"));
        return;
    }
    m_versions = versions;
    // The list is sorted ascending, so m_versions.last() is the newest version, which
    // onChosenChanged relies on.
    std::sort(m_versions.begin(), m_versions.end(),
              [](const ArchiveVersionEntry& a, const ArchiveVersionEntry& b) { return a.number < b.number; });
    // The blocker keeps clear() and the new selection from calling onChosenChanged. That call is
    // made once, at the end.
    const QSignalBlocker quiet(m_versionList);
    m_versionList->clear();
    // Walking the list backwards puts the newest version in the top row.
    for (auto it = m_versions.crbegin(); it != m_versions.crend(); ++it) {
        auto* item = new QTreeWidgetItem(m_versionList);
        item->setText(0, QString::number(it->number));
        item->setData(0, kNumberRole, it->number);
        item->setText(1, it->savedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->setText(2, gbk::decode(it->savedBy));
        item->setText(3, SizeText(it->size));
        if (it->restoredFrom > 0)
            item->setText(4, QStringLiteral(u"恢复自版本 %1").arg(it->restoredFrom));
        // Only the newest version is marked as current. A restore note already in column 4 follows
        // that mark.
        if (it == m_versions.crbegin())
            item->setText(4, item->text(4).isEmpty() ? QStringLiteral(u"当前版本")
                                                     : QStringLiteral(u"当前版本，") + item->text(4));
    }
    // A note left by a restore is shown once, before the count. After version 3 is restored as
    // version 7, for example, the status reads "版本 3 已恢复为当前档案（版本 7）。共 7 个版本".
    m_status->setText(m_note + (m_versions.isEmpty() ? QStringLiteral(u"该设备的档案还没有保存过的版本")
                                                     : QStringLiteral(u"共 %1 个版本").arg(m_versions.size())));
    m_note.clear();
    if (m_versionList->topLevelItemCount() > 0)
        m_versionList->topLevelItem(0)->setSelected(true);
    onChosenChanged();
}

QList<int> HistoryWindow::chosenNumbers() const
{
    QList<int> numbers;
    for (const QTreeWidgetItem* item : m_versionList->selectedItems())
        numbers.append(item->data(0, kNumberRole).toInt());
    // selectedItems() need not be in number order. Sorting makes chosen[0] the older version of a
    // pair.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void HistoryWindow::onChosenChanged()
{
    const QList<int> chosen = chosenNumbers();
    const int newest = m_versions.isEmpty() ? 0 : m_versions.last().number;
    // The button needs exactly one chosen version that is not the newest, and no restore in
    // progress. With versions 1, 2 and 5, choosing 5 leaves the button off.
    m_restoreButton->setEnabled(chosen.size() == 1 && chosen.first() != newest && !m_restoring);
    if (chosen.isEmpty() || chosen.size() > 2) {
        m_compared = {0, 0};
        m_comparison->setText(chosen.isEmpty() ? QString() : QStringLiteral(u"请选择一个或两个版本"));
        m_differences->clear();
        return;
    }
    if (chosen.size() == 2) {
        m_compared = {chosen[0], chosen[1]};
    } else {
        // before ends as the largest listed number below the chosen one, because m_versions
        // ascends. With versions 1, 2 and 5, choosing 5 compares (2, 5), and choosing 1 compares
        // (0, 1).
        int before = 0;
        for (const ArchiveVersionEntry& v : m_versions) {
            if (v.number < chosen[0])
                before = v.number;
        }
        m_compared = {before, chosen[0]};
    }
    // Number 0 is never requested. m_requested prevents a second request while a text is still on
    // its way.
    for (const int number : {m_compared.first, m_compared.second}) {
        if (number > 0 && !m_texts.contains(number) && !m_requested.contains(number)) {
            m_requested.append(number);
            m_history.requestVersion(m_device.deviceId(), number);
        }
    }
    // Cached texts show at once; otherwise the reading message stays until onVersion.
    showDifferences();
}

void HistoryWindow::onVersion(const QByteArray& deviceId, int number, ArchiveHistory::Status status,
                              const QByteArray& text)
{
    // removeOne fails for a number that was never asked for, so unrequested texts are dropped. A
    // failed answer is also removed from m_requested, so choosing that version again asks anew.
    if (deviceId != m_device.deviceId() || !m_requested.removeOne(number))
        return;
    if (status != ArchiveHistory::Status::Ok) {
        m_status->setText(QStringLiteral(u"版本 %1 无法读取").arg(number));
        return;
    }
    m_texts.insert(number, text);
    showDifferences();
}

void HistoryWindow::showDifferences()
{
    const auto [older, newer] = m_compared;
    // A newer number of 0 means that nothing, or too much, is chosen.
    if (newer == 0)
        return;
    // Number 0 has no entry in m_texts, so value(0) yields an empty QByteArray, which is diffed as
    // the empty archive.
    const bool olderHere = older == 0 || m_texts.contains(older);
    if (!olderHere || !m_texts.contains(newer)) {
        m_comparison->setText(QStringLiteral(u"正在读取版本…"));
        m_differences->clear();
        return;
    }
    const QList<CellDifference> differences = DiffArchiveVersions(m_texts.value(older), m_texts.value(newer));
    const QString from = older == 0 ? QStringLiteral(u"空档案") : QStringLiteral(u"版本 %1").arg(older);
    m_comparison->setText(differences.isEmpty()
                              ? QStringLiteral(u"%1 与 版本 %2 的内容相同").arg(from).arg(newer)
                              : QStringLiteral(u"%1 → 版本 %2：%3 处不同").arg(from).arg(newer).arg(differences.size()));
    m_differences->clear();
    const QColor added(0xE6, 0xF4, 0xEA);
    const QColor removed(0xFC, 0xE8, 0xE6);
    for (const CellDifference& d : differences) {
        auto* item = new QTreeWidgetItem(m_differences);
        item->setText(0, GridName(d.grid));
        // Row 0 of the two tables is labelled as the title row. Record rows always show their
        // number.
        item->setText(1, d.row == 0 && d.grid != CellDifference::Grid::Record ? QStringLiteral(u"标题")
                                                                              : QString::number(d.row));
        switch (d.change) {
        case CellDifference::Change::Cell:
            item->setText(2, gbk::decode(d.column));
            break;
        case CellDifference::Change::RowAdded:
            item->setText(2, d.column.isEmpty() ? QStringLiteral(u"（新增行）") : gbk::decode(d.column));
            // All five columns of the differences list are coloured.
            for (int c = 0; c < 5; ++c)
                item->setBackground(c, added);
            break;
        case CellDifference::Change::RowRemoved:
            item->setText(2, d.column.isEmpty() ? QStringLiteral(u"（删除行）") : gbk::decode(d.column));
            for (int c = 0; c < 5; ++c)
                item->setBackground(c, removed);
            break;
        }
        item->setText(3, gbk::decode(d.before));
        item->setText(4, gbk::decode(d.after));
    }
}

void HistoryWindow::restoreChosen()
{
    const QList<int> chosen = chosenNumbers();
    // A second click while a restore is pending does nothing.
    if (chosen.size() != 1 || m_restoring)
        return;
    const int answer = m_prompter.show(QStringLiteral(u"恢复版本 %1 吗？\n当前档案将作为一个新版本保存，已有的版本都不会被覆盖。")
                                           .arg(chosen.first()),
                                       box::kYesNo | box::kQuestion);
    if (answer != box::kAnswerYes)
        return;
    // The flag is set before the request, so onChosenChanged keeps the button off until the answer
    // arrives.
    m_restoring = true;
    m_restoreButton->setEnabled(false);
    m_status->setText(QStringLiteral(u"正在恢复版本 %1…").arg(chosen.first()));
    m_history.requestRestore(m_device.deviceId(), chosen.first());
}

void HistoryWindow::onRestoreDone(const QByteArray& deviceId, int number, ArchiveHistory::Status status,
                                  int restoredAs)
{
    // An answer that arrives while no restore is pending is ignored.
    if (deviceId != m_device.deviceId() || !m_restoring)
        return;
    m_restoring = false;
    if (status != ArchiveHistory::Status::Ok) {
        m_status->setText(QStringLiteral(u"版本 %1 未能恢复，档案没有改变").arg(number));
        // onChosenChanged enables the button again for the current choice.
        onChosenChanged();
        return;
    }
    // The note is kept so that onVersions puts it in front of the new list's count.
    m_note = QStringLiteral(u"版本 %1 已恢复为当前档案（版本 %2）。").arg(number).arg(restoredAs);
    m_status->setText(m_note);
    emit restored(m_device, restoredAs);
    // The list is asked for again so that the new version shows up.
    m_history.requestVersions(m_device.deviceId());
}

} // namespace korvane
