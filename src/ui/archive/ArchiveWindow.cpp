/*
 * Edits the archive of one device in three grids and three edit boxes. showArchive binds the
 * window to a FetchedArchive, fills the boxes from its device entry and calls loadArchive, which
 * parses the cache file and refills the three grid models and their column widths. Cell edits and
 * row edits from the two TableRowEditors set m_modified. buildArchiveText commits any open cell
 * editor and the boxes into the bound device before BuildArchiveText joins the grids. saveArchive
 * hands that text to ArchiveService and clears m_modified only when the result is Announced or
 * Queued. Closing goes through mayClose, and No there reloads the window from the cache file
 * through discardChanges.
 */
#include "ui/archive/ArchiveWindow.h"

#include "archive/ArchiveColumns.h"
#include "archive/ArchiveGrids.h"
#include "archive/ArchiveLog.h"
#include "archive/ArchiveService.h"
#include "base/Prompter.h"
#include "base/Session.h"
#include "text/Gbk.h"
#include "ui/archive/ArchiveGridModel.h"
#include "ui/archive/ArchiveGridView.h"
#include "ui/archive/ArchiveTextValidator.h"
#include "ui/archive/TableRowEditor.h"
#include "widgets/DesignPlace.h"
#include "widgets/ScreenFit.h"
#include "widgets/SpacedCaption.h"
#include "wire/ArchiveText.h"
#include "wire/Permissions.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>

#include <memory>

namespace korvane {
namespace {

// The password box shows this text instead of the stored view password. commitEditBoxes writes the
// password back only when the box text differs from it, so a box left untouched keeps the device's
// password.
const QString kPasswordMask = QStringLiteral("xju");

// The grids' shapes before the first load (a missing section keeps them).
constexpr int kDesignRecordColumns = 2;
constexpr int kDesignTableColumns = 5;

// Gives one width per column of the model's current column count, so the list matches the grid
// after a reload. It is the fallback when a section is missing and the base handed to the width
// calculations.
QList<int> defaultWidths(const ArchiveGridModel* model)
{
    return QList<int>(model->columnCount(), ArchiveGridView::kDefaultColumnWidth);
}

} // namespace

// layoutControls reads the grids, buttons and status bar, so it can run only after buildControls
// and buildGrids have created them.
ArchiveWindow::ArchiveWindow(ArchiveService& archives, Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_archives(archives), m_prompter(prompter)
{
    setObjectName(QStringLiteral("ArchiveWindow"));
    setWindowTitle(QStringLiteral("Korvane"));
    setMinimumSize(kFormWidth, kFormHeight);
    setGeometry(50, 50, kFormWidth, kFormHeight);
    KeepOnScreen(this);
    connect(&m_archives, &ArchiveService::archiveTaken, this, &ArchiveWindow::onArchiveTaken);
    buildControls();
    buildGrids();
    layoutControls();
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::buildControls()
{
    // Only the grids, the three buttons and the status bar are moved or resized later, by
    // layoutControls. The captions and edit boxes keep these positions.
    m_recordTitle = placeControl(new QLabel(QStringLiteral(u"设备档案"), this), "透明标签1", 2, 7, 62, 16);
    // Each caption word stands right before its box, whatever the width of the font's blanks.
    constexpr int kComponentsX = 301, kShownEditX = 472, kPasswordEditX = 616;
    // The offsets are the boxes' x positions relative to the caption's own x: 472 - 301 = 171 and
    // 616 - 301 = 315.
    m_componentsTitle = placeControl(new SpacedCaption(QStringLiteral(u"主要部件      扫码可视数量：               查看密码："),
                                                       {kShownEditX - kComponentsX, kPasswordEditX - kComponentsX}, this),
                                     "透明标签3", kComponentsX, 7, 320, 22);
    // This caption has only the count box, so it has a single offset of 171. Its width of 171 ends
    // where that box begins.
    m_changesTitle = placeControl(new SpacedCaption(QStringLiteral(u"变更记录      扫码可视数量："),
                                                    {kShownEditX - kComponentsX}, this),
                                  "透明标签2", kComponentsX, 332, 171, 22);
    m_componentsShownEdit = placeControl(new QLineEdit(this), "编辑框1", kShownEditX, 2, 32, 24);
    m_viewPasswordEdit = placeControl(new QLineEdit(this), "编辑框3", kPasswordEditX, 2, 72, 24);
    m_changesShownEdit = placeControl(new QLineEdit(this), "编辑框2", kShownEditX, 328, 32, 24);
    // The password box shows typed characters only while it is being edited.
    m_viewPasswordEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    // The box texts go into the archive text through commitEditBoxes and ScanSettings, so each box
    // gets the separator filter. Each validator is parented to its own box.
    for (QLineEdit* edit : {m_componentsShownEdit, m_viewPasswordEdit, m_changesShownEdit})
        edit->setValidator(new ArchiveTextValidator(edit));

    m_historyButton =
        placeControl(new QPushButton(QStringLiteral(u"历史版本(&H)"), this), "按钮_历史", 732, 0, 80, 30);
    // The button stays hidden until setHistoryShown(true).
    m_historyButton->hide();
    // The button sends the bound device as it stands at click time, including anything
    // commitEditBoxes has already written into it.
    connect(m_historyButton, &QPushButton::clicked, this, [this] { emit historyRequested(m_archive.device); });
    m_saveButton = placeControl(new QPushButton(QStringLiteral(u"保存数据(&S)"), this), "按钮_保存", 826, 0, 80, 30);
    m_closeButton = placeControl(new QPushButton(QStringLiteral(u"关 闭(&C)"), this), "按钮1", 920, 0, 80, 30);
    connect(m_saveButton, &QPushButton::clicked, this, &ArchiveWindow::saveArchive);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_statusBar = placeControl(new QStatusBar(this), "状态条1", 0, 730, 1018, 20);
    m_statusBar->setSizeGripEnabled(false);
}

void ArchiveWindow::buildGrids()
{
    m_recordModel = new ArchiveGridModel(1, kDesignRecordColumns, Qt::AlignLeft, this);
    m_componentsModel = new ArchiveGridModel(1, kDesignTableColumns, Qt::AlignHCenter, this);
    m_changesModel = new ArchiveGridModel(1, kDesignTableColumns, Qt::AlignHCenter, this);

    // A name may be written only into an empty cell; values always.
    // An archive shown offline takes no edit at all.
    m_recordModel->setEditRule([this](const CellGrid& grid, int row, int column) {
        // For example, a value in column 1 is always editable, and a name in column 0 is editable
        // only while its cell is empty. So an existing name cannot be overwritten, but the name of
        // a new row can be typed.
        return !m_archive.readOnly && (column == 1 || grid.cell(row, column).isEmpty());
    });
    const auto dataCellsOnly = [this](const CellGrid&, int row, int column) {
        // Row 0 and column 0 of the two tables never take an edit, whatever they hold.
        return !m_archive.readOnly && row != 0 && column != 0;
    };
    m_componentsModel->setEditRule(dataCellsOnly);
    m_changesModel->setEditRule(dataCellsOnly);

    m_recordGrid = placeControl(new ArchiveGridView(m_recordModel, this), "高表1", 0, 31, 296, 697);
    m_componentsGrid = placeControl(new ArchiveGridView(m_componentsModel, this), "高表2", 301, 31, 707, 284);
    m_changesGrid = placeControl(new ArchiveGridView(m_changesModel, this), "高表3", 301, 355, 707, 373);

    // Row 0 of the record (the device name) is locked until a click on its value frees it;
    // any change locks it again.
    connect(m_recordGrid, &ArchiveGridView::fixedCellClicked, this, [this](int, int column) {
        if (column == 1)
            m_recordModel->setFixedRows(0);
    });
    // Each record edit locks row 0 again, so every change of the device name needs a fresh click
    // on its value.
    connect(m_recordModel, &ArchiveGridModel::cellEdited, this, &ArchiveWindow::onRecordCellEdited);
    connect(m_componentsModel, &ArchiveGridModel::cellEdited, this, [this] { m_modified = true; });
    connect(m_changesModel, &ArchiveGridModel::cellEdited, this, [this] { m_modified = true; });

    m_componentsRows = new TableRowEditor(m_componentsGrid, QStringLiteral(u"右键高表2"), false, m_prompter, this);
    m_changesRows = new TableRowEditor(m_changesGrid, QStringLiteral(u"右键高表3"), true, m_prompter, this);
    // Appended and deleted rows are edits like any other.
    for (TableRowEditor* rows : {m_componentsRows, m_changesRows})
        connect(rows, &TableRowEditor::rowsChanged, this, [this] { m_modified = true; });
}

void ArchiveWindow::onRecordCellEdited()
{
    m_recordModel->setFixedRows(1);
    m_modified = true;
}

void ArchiveWindow::setClock(std::function<QDateTime()> clock)
{
    // The function is copied into the changes editor first and then moved into the components
    // editor. The other order would leave the changes editor with a moved-from function.
    m_changesRows->clock = clock;
    m_componentsRows->clock = std::move(clock);
}

void ArchiveWindow::showArchive(const FetchedArchive& archive)
{
    // The window keeps its own copy of the archive. commitEditBoxes later changes only this copy's
    // device.
    m_archive = archive;
    const DeviceEntry& device = m_archive.device;
    m_componentsShownEdit->setText(gbk::decode(device.field(DeviceField::ComponentsShown)));
    m_changesShownEdit->setText(gbk::decode(device.field(DeviceField::ChangesShown)));
    // The box shows the mask, never the stored password.
    m_viewPasswordEdit->setText(kPasswordMask);
    const bool readOnly = m_archive.readOnly;
    for (QLineEdit* edit : {m_componentsShownEdit, m_viewPasswordEdit, m_changesShownEdit})
        edit->setReadOnly(readOnly);
    m_componentsRows->setReadOnly(readOnly);
    m_changesRows->setReadOnly(readOnly);
    m_saveButton->setVisible(!readOnly);
    setWindowTitle(readOnly ? QStringLiteral(u"Korvane - 离线：只读") : QStringLiteral("Korvane"));
    if (readOnly) {
        // The cache file's modification time stands for the moment the offline data dates from.
        const QDateTime cachedAt = QFileInfo(m_archive.cachePath).lastModified();
        m_statusBar->showMessage(QStringLiteral(u"离线：只读，数据截至 %1（本机缓存）")
                                     .arg(cachedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    } else {
        m_statusBar->clearMessage();
    }
    // loadArchive runs after the read-only state is set, and it clears m_modified.
    loadArchive(m_archive.cachePath);
}

bool ArchiveWindow::hasUnsavedChanges()
{
    for (ArchiveGridView* grid : {m_recordGrid, m_componentsGrid, m_changesGrid})
        grid->commitOpenEditor();
    return m_modified;
}

void ArchiveWindow::discardChanges()
{
    for (ArchiveGridView* grid : {m_recordGrid, m_componentsGrid, m_changesGrid})
        grid->closeOpenEditor();
    // Open editors are closed without committing their text. showArchive then refills the boxes
    // from the bound device and the grids from the cache file.
    showArchive(m_archive);
}

void ArchiveWindow::loadArchive(const QString& path)
{
    // Everything loaded below comes from the file, not from the user, so the window starts
    // unchanged.
    m_modified = false;
    QByteArray bytes;
    QFile file(path);
    // An unreadable file leaves bytes empty. The empty bytes are parsed like any other text, and
    // any section the parse lacks gets no fill below.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else
        qCInfo(lcArchive) << "archive file not readable, loaded as empty:" << path;
    const ArchiveSections sections = ParseArchiveText(bytes);

    const auto& record = sections.part(ArchivePart::Record);
    // The fill runs only when the section exists. Without it, the grid is reloaded without any
    // content from the file.
    m_recordModel->reload([&](CellGrid& grid) {
        if (record)
            FillRecordGrid(*record, grid);
    });
    // The widths start from the defaults and are recomputed from the section against the grid's
    // cell area when the record exists.
    QList<int> widths = defaultWidths(m_recordModel);
    if (record)
        widths = RecordColumnWidths(*record, m_recordGrid->cellAreaWidth(), widths);
    m_recordGrid->setColumnWidths(widths);

    // The two tables share one loading path because they have the same shape of section and grid.
    const std::pair<ArchivePart, ArchiveGridView*> tables[] = {{ArchivePart::Components, m_componentsGrid},
                                                               {ArchivePart::Changes, m_changesGrid}};
    for (const auto& [part, view] : tables) {
        const auto& section = sections.part(part);
        view->gridModel()->reload([&](CellGrid& grid) {
            if (section)
                FillTableGrid(*section, grid);
        });
        // The widths are reset for each table after its reload, so a section with a different
        // column count still gets a list of matching length.
        widths = defaultWidths(view->gridModel());
        if (section)
            widths = TableColumnWidths(*section, view->cellAreaWidth(), widths);
        view->setColumnWidths(widths);
    }
}

void ArchiveWindow::commitEditBoxes()
{
    DeviceEntry& device = m_archive.device;
    // Typing exactly the mask text also leaves the stored password unchanged.
    if (m_viewPasswordEdit->text() != kPasswordMask)
        device.field(DeviceField::ViewPassword) = gbk::encode(m_viewPasswordEdit->text());
    // The two counts are always written back from their boxes.
    device.field(DeviceField::ComponentsShown) = gbk::encode(m_componentsShownEdit->text());
    device.field(DeviceField::ChangesShown) = gbk::encode(m_changesShownEdit->text());
}

QByteArray ArchiveWindow::buildArchiveText()
{
    // What is being typed into a cell belongs to the text.
    for (ArchiveGridView* grid : {m_recordGrid, m_componentsGrid, m_changesGrid})
        grid->commitOpenEditor();
    commitEditBoxes();
    const DeviceEntry& device = m_archive.device;
    // These fields are read after commitEditBoxes, so they already hold the box texts.
    const ScanSettings scan{device.field(DeviceField::ComponentsShown), device.field(DeviceField::ChangesShown),
                            device.field(DeviceField::ViewPassword)};
    return BuildArchiveText(m_recordModel->grid(), m_componentsModel->grid(), m_changesModel->grid(), scan);
}

bool ArchiveWindow::saveArchive()
{
    // With no cache path bound, or for an offline archive, nothing is written and the save counts
    // as failed.
    if (m_archive.cachePath.isEmpty() || m_archive.readOnly)
        return false;
    const QByteArray text = buildArchiveText();
    QString error;
    switch (m_archives.save(m_archive, text, &error)) {
    // The write failed. m_modified stays set, so closing will ask again.
    case ArchiveService::SaveResult::NotWritten:
        m_prompter.show(QStringLiteral(u"档案未能保存到本机,修改仍在窗口中:\n%1\n%2")
                            .arg(QDir::toNativeSeparators(m_archive.cachePath), error),
                        box::kStop);
        return false;
    case ArchiveService::SaveResult::NotAnnounced:
        // The edits are in the cache file, marked unsent; the window stays changed so that
        // closing still asks, and a later save uploads them.
        m_prompter.show(QStringLiteral(u"与服务器未连接,修改未上传。\n修改已保存在本机，连接恢复后请再次保存。"),
                        box::kWarning);
        return false;
    case ArchiveService::SaveResult::Announced:
    case ArchiveService::SaveResult::Queued:
        // Both results mean the edits are kept, so the window counts as unchanged.
        m_modified = false;
        return true;
    }
    // This line is reached only for a value outside the enum.
    return false;
}

void ArchiveWindow::onArchiveTaken(const DeviceEntry& device)
{
    // Answers while the window is hidden, or answers about another device, are ignored.
    if (!isVisible() || device.deviceId() != m_archive.device.deviceId())
        return;
    // The boxes are committed again so the index entry carries the current counts and password.
    // m_modified is left as it is.
    commitEditBoxes();
    m_archives.updateIndexEntry(m_archive.device);
}

QString ArchiveWindow::recordCell(int row, int column) const
{
    return gbk::decode(m_recordModel->grid().cell(row, column));
}

const CellGrid& ArchiveWindow::recordGrid() const
{
    return m_recordModel->grid();
}

bool ArchiveWindow::mayClose()
{
    // Auditors save nothing; everyone else who could open the archive may save it.
    const bool maySave = m_archives.session().user().permissionLevel != kAuditorLevel;
    if (!maySave || !hasUnsavedChanges())
        return true;
    // If the window is destroyed while the question is open, closing is refused and no member is
    // touched afterwards.
    QPointer<ArchiveWindow> self(this);
    const QString question =
        QStringLiteral(u"是否保存对\"") + gbk::decode(m_archive.device.deviceName()) + QStringLiteral(u"\"的更改？");
    const int answer = m_prompter.show(question, box::kYesNoCancel | box::kWarning);
    if (!self)
        return false;
    if (answer == box::kAnswerYes)
        return saveArchive(); // a save that fails keeps the window and its edits
    if (answer == box::kAnswerNo) {
        discardChanges(); // the next showing starts from the cache file
        return true;
    }
    // Cancel, or any other answer, keeps the window open with its edits.
    return false;
}

void ArchiveWindow::closeEvent(QCloseEvent* event)
{
    if (!mayClose()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ArchiveWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The minimum is the form's size, or less on a screen too small for it.
    if (width() < minimumWidth() || height() < minimumHeight()) {
        setEnabled(false);
        // Only the dimension below its minimum grows. With a minimum of 1024x800, a window of
        // 900x700 becomes 1024x800, and one of 1100x700 becomes 1100x800.
        resize(qMax(width(), minimumWidth()), qMax(height(), minimumHeight()));
        setEnabled(true);
    }
    layoutControls();
}

void ArchiveWindow::layoutControls()
{
    // At the form size of 1024x800, the record grid keeps its width of 296 and becomes 742 high.
    // The right grids become 1024 - 296 - 10 = 718 wide, and the changes grid becomes 420 high.
    // The buttons move to x 750, 844 and 924.
    const int w = width();
    const int h = height();
    const int recordWidth = m_recordGrid->width();
    m_recordGrid->resize(recordWidth, h - 58);
    m_componentsGrid->resize(w - recordWidth - 10, m_componentsGrid->height());
    m_changesGrid->resize(w - recordWidth - 10, h - 380);
    m_historyButton->move(w - 274, m_historyButton->y());
    m_saveButton->move(w - 180, m_saveButton->y());
    m_closeButton->move(w - 100, m_closeButton->y());
    // The form's size is the client area here, so the status bar keeps to the bottom edge
    // below the grids.
    m_statusBar->setGeometry(0, h - 20, w, 20);
}

void ArchiveWindow::setHistoryShown(bool shown)
{
    m_historyButton->setVisible(shown);
}

void ArchiveWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window is activated each time it is shown, not only on the first showing.
    activateWindow();
}

} // namespace korvane
