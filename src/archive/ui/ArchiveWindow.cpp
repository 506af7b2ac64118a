/*
 * Edits one device's archive in three grids (the record, the main components and the change
 * records) and three edit boxes (the two scan-visible counts and the view password). showDevice
 * fills the boxes from the client's transfer device and calls loadArchive, which parses the cache
 * file and refills each grid and its column widths. Cell edits set m_modified. buildArchiveText
 * commits any open cell editor and the edit boxes into the client's records before it reads the
 * scan settings back from the device. save hands that text to SaveArchive, and only an announced
 * upload clears m_modified.
 */
#include "archive/ui/ArchiveWindow.h"

#include "accounts/LoginRules.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveGrids.h"
#include "archive/ArchiveLog.h"
#include "archive/ArchiveSave.h"
#include "archive/DeviceFields.h"
#include "archive/ui/ArchiveGridModel.h"
#include "archive/ui/ArchiveGridView.h"
#include "archive/ui/ArchiveTextValidator.h"
#include "archive/ui/TableRowEditor.h"
#include "base/Prompter.h"
#include "core/Client.h"
#include "text/Gbk.h"
#include "widgets/DesignPlace.h"
#include "widgets/ScreenFit.h"
#include "wire/ArchiveText.h"
#include "wire/MessageCodes.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>

#include <memory>

namespace korvane {
namespace {

// The view-password box shows this instead of the real password. commitEditBoxes leaves the stored
// password alone while the box still holds exactly this text.
const QString kPasswordMask = QStringLiteral("xju");

// The grids' shapes before the first load (a missing section keeps them).
constexpr int kDesignRecordColumns = 2;
constexpr int kDesignTableColumns = 5;

// Gives one default width for each column the model has now. It is the fallback when a section is
// missing and the base passed to the width calculations.
QList<int> defaultWidths(const ArchiveGridModel* model)
{
    return QList<int>(model->columnCount(), ArchiveGridView::kDefaultColumnWidth);
}

} // namespace

// Sends through the client's own sender.
ArchiveWindow::ArchiveWindow(Client& client, QWidget* parent) : ArchiveWindow(client, client.sender, parent) {}

ArchiveWindow::ArchiveWindow(Client& client, Sender& sender, QWidget* parent)
    : QWidget(parent, Qt::Window), m_client(client), m_sender(sender)
{
    setObjectName(QStringLiteral("ArchiveWindow"));
    setWindowTitle(QStringLiteral("Korvane"));
    setMinimumSize(kFormWidth, kFormHeight);
    setGeometry(50, 50, kFormWidth, kFormHeight);
    KeepOnScreen(this);
    // A hidden window ignores archiveTaken, so its edit boxes are not committed then.
    connect(&m_client, &Client::archiveTaken, this, [this] {
        if (isVisible())
            onArchiveTaken();
    });
    // The order matters: layoutControls reads the grids' sizes, so the grids must exist before it
    // runs.
    buildControls();
    buildGrids();
    layoutControls();
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::buildControls()
{
    m_recordTitle = placeControl(new QLabel(QStringLiteral(u"设备档案"), this), "透明标签1", 2, 7, 62, 16);
    m_componentsTitle =
        placeControl(new QLabel(QStringLiteral(u"主要部件      扫码可视数量：               查看密码："), this),
                     "透明标签3", 301, 7, 320, 22);
    m_changesTitle =
        placeControl(new QLabel(QStringLiteral(u"变更记录      扫码可视数量："), this), "透明标签2", 301, 332, 171, 22);
    m_componentsShownEdit = placeControl(new QLineEdit(this), "编辑框1", 472, 2, 32, 24);
    m_viewPasswordEdit = placeControl(new QLineEdit(this), "编辑框3", 616, 2, 72, 24);
    m_changesShownEdit = placeControl(new QLineEdit(this), "编辑框2", 472, 328, 32, 24);
    // The password box shows the typed characters only while it is being edited.
    m_viewPasswordEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    for (QLineEdit* edit : {m_componentsShownEdit, m_viewPasswordEdit, m_changesShownEdit})
        edit->setValidator(new ArchiveTextValidator(edit));

    m_saveButton = placeControl(new QPushButton(QStringLiteral(u"保存数据(&S)"), this), "按钮_保存", 826, 0, 80, 30);
    m_closeButton = placeControl(new QPushButton(QStringLiteral(u"关 闭(&C)"), this), "按钮1", 920, 0, 80, 30);
    connect(m_saveButton, &QPushButton::clicked, this, &ArchiveWindow::saveArchive);
    connect(m_closeButton, &QPushButton::clicked, this, &ArchiveWindow::closeWithQuestion);

    m_statusBar = placeControl(new QStatusBar(this), "状态条1", 0, 730, 1018, 20);
    m_statusBar->setSizeGripEnabled(false);
    // Canvas and picture box sit wholly left of and above the window; for example x -600 plus
    // width 600 puts the right edge at 0.
    m_canvas = placeControl(new QWidget(this), "画板1", -600, -420, 600, 420);
    m_pictureBox = placeControl(new QLabel(this), "图片框1", -240, -168, 240, 168);
}

void ArchiveWindow::buildGrids()
{
    // Each grid starts with one row and the design column count. Record cells are left-aligned and
    // table cells are centred.
    m_recordModel = new ArchiveGridModel(1, kDesignRecordColumns, Qt::AlignLeft, this);
    m_componentsModel = new ArchiveGridModel(1, kDesignTableColumns, Qt::AlignHCenter, this);
    m_changesModel = new ArchiveGridModel(1, kDesignTableColumns, Qt::AlignHCenter, this);

    // A name may be written only into an empty cell; values always.
    m_recordModel->setEditRule(
        [](const CellGrid& grid, int row, int column) { return column == 1 || grid.cell(row, column).isEmpty(); });
    // Row 0 and column 0 of both tables can never be edited; every other cell can.
    const auto dataCellsOnly = [](const CellGrid&, int row, int column) { return row != 0 && column != 0; };
    m_componentsModel->setEditRule(dataCellsOnly);
    m_changesModel->setEditRule(dataCellsOnly);

    m_recordGrid = placeControl(new ArchiveGridView(m_recordModel, this), "高表1", 0, 31, 296, 697);
    m_componentsGrid = placeControl(new ArchiveGridView(m_componentsModel, this), "高表2", 301, 31, 707, 284);
    m_changesGrid = placeControl(new ArchiveGridView(m_changesModel, this), "高表3", 301, 355, 707, 373);

    // Row 0 of the record (the device name) is locked until a click on its value frees it;
    // any change locks it again.
    connect(m_recordGrid, &ArchiveGridView::fixedCellClicked, this, [this](int, int column) {
        // Only a click in the value column unlocks row 0; a click on the name column leaves it
        // fixed.
        if (column == 1)
            m_recordModel->setFixedRows(0);
    });
    connect(m_recordModel, &ArchiveGridModel::cellEdited, this, &ArchiveWindow::onRecordCellEdited);
    connect(m_componentsModel, &ArchiveGridModel::cellEdited, this, [this] { m_modified = true; });
    connect(m_changesModel, &ArchiveGridModel::cellEdited, this, [this] { m_modified = true; });

    // Both row editors share the client's prompter.
    m_componentsRows =
        new TableRowEditor(m_componentsGrid, QStringLiteral(u"右键高表2"), false, m_client.prompter, this);
    m_changesRows = new TableRowEditor(m_changesGrid, QStringLiteral(u"右键高表3"), true, m_client.prompter, this);
}

void ArchiveWindow::onRecordCellEdited()
{
    // Locks row 0 again after any record edit, so the device name needs a new click before it can
    // be edited again.
    m_recordModel->setFixedRows(1);
    m_modified = true;
}

void ArchiveWindow::setClock(std::function<QDateTime()> clock)
{
    // The clock is copied into the first editor and moved into the second; the other order would
    // leave the second editor an empty function.
    m_changesRows->clock = clock;
    m_componentsRows->clock = std::move(clock);
}

void ArchiveWindow::showDevice()
{
    const DeviceEntry& device = m_client.records.transfer.device;
    m_componentsShownEdit->setText(gbk::decode(device.field(DeviceField::ComponentsShown)));
    m_changesShownEdit->setText(gbk::decode(device.field(DeviceField::ChangesShown)));
    // The real password never reaches the box, only the mask.
    m_viewPasswordEdit->setText(kPasswordMask);
    loadArchive(m_client.records.transfer.cachePath);
}

void ArchiveWindow::loadArchive(const QString& path)
{
    // The flag is cleared even when the file then turns out to be unreadable.
    m_modified = false;
    QByteArray bytes;
    QFile file(path);
    // An unreadable file leaves bytes empty, and the empty text is parsed like any other text.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else
        qCInfo(lcArchive) << "archive file not readable, loaded as empty:" << path;
    const ArchiveSections sections = ParseArchiveText(bytes);

    const auto& record = sections.part(ArchivePart::Record);
    m_recordModel->reload([&](CellGrid& grid) {
        if (record)
            FillRecordGrid(*record, grid);
    });
    // With no record section the grid keeps one default width per column. Otherwise
    // RecordColumnWidths works from the cell-area width and these defaults.
    QList<int> widths = defaultWidths(m_recordModel);
    if (record)
        widths = RecordColumnWidths(*record, m_recordGrid->cellAreaWidth(), widths);
    m_recordGrid->setColumnWidths(widths);

    const std::pair<ArchivePart, ArchiveGridView*> tables[] = {{ArchivePart::Components, m_componentsGrid},
                                                               {ArchivePart::Changes, m_changesGrid}};
    // Runs the same steps for both tables; each pair links a section to its view.
    for (const auto& [part, view] : tables) {
        const auto& section = sections.part(part);
        view->gridModel()->reload([&](CellGrid& grid) {
            if (section)
                FillTableGrid(*section, grid);
        });
        // The widths are reset for each table so that the record's widths never carry over.
        widths = defaultWidths(view->gridModel());
        if (section)
            widths = TableColumnWidths(*section, view->cellAreaWidth(), widths);
        view->setColumnWidths(widths);
    }
}

void ArchiveWindow::commitEditBoxes()
{
    // Both counts are always committed. The password field stays empty unless the next test fills
    // it.
    ShownFields fields{gbk::encode(m_componentsShownEdit->text()), gbk::encode(m_changesShownEdit->text()), {}};
    // A box still showing the mask means the password was not changed, so none is sent to
    // CommitShownFields.
    if (m_viewPasswordEdit->text() != kPasswordMask)
        fields.viewPassword = gbk::encode(m_viewPasswordEdit->text());
    CommitShownFields(m_client.records, fields);
}

QByteArray ArchiveWindow::buildArchiveText()
{
    // What is being typed into a cell belongs to the text.
    for (ArchiveGridView* grid : {m_recordGrid, m_componentsGrid, m_changesGrid})
        grid->commitOpenEditor();
    // Must run before the device is read below, so that the scan settings hold the values just
    // typed into the boxes.
    commitEditBoxes();
    const DeviceEntry& device = m_client.records.transfer.device;
    const ScanSettings scan{device.field(DeviceField::ComponentsShown), device.field(DeviceField::ChangesShown),
                            device.field(DeviceField::ViewPassword)};
    return BuildArchiveText(m_recordModel->grid(), m_componentsModel->grid(), m_changesModel->grid(), scan);
}

void ArchiveWindow::saveArchive()
{
    save();
}

bool ArchiveWindow::save()
{
    // Builds the text afresh, so every save commits any open editors and the edit boxes first.
    switch (SaveArchive(m_client.records, m_sender, buildArchiveText())) {
    case SaveResult::NotWritten:
        // A failed write shows no message and keeps m_modified set.
        return false;
    case SaveResult::NotAnnounced:
        // The edits are in the cache file, marked unsent; the window stays changed so that
        // closing still asks, and a later save uploads them.
        m_client.prompter.show(QStringLiteral(u"与服务器未连接,修改未上传。\n修改已保存在本机，连接恢复后请再次保存。"),
                               box::kWarning);
        return false;
    case SaveResult::Announced:
        // Only an announced upload counts as saved.
        m_modified = false;
        return true;
    }
    return false;
}

void ArchiveWindow::onArchiveTaken()
{
    // Commits only the edit boxes; grid cells and open cell editors are left as they are.
    commitEditBoxes();
}

QString ArchiveWindow::recordCell(int row, int column) const
{
    return gbk::decode(m_recordModel->grid().cell(row, column));
}

const CellGrid& ArchiveWindow::recordGrid() const
{
    return m_recordModel->grid();
}

void ArchiveWindow::closeWithQuestion()
{
    // Only an administrator with unsaved changes is asked; anyone else closes at once.
    if (m_modified && m_client.records.user.permissionLevel == kAdministratorLevel) {
        const QString question = QStringLiteral(u"是否保存对\"")
                                 + gbk::decode(m_client.records.transfer.device.deviceName())
                                 + QStringLiteral(u"\"的更改？");
        const int answer = m_client.prompter.show(question, box::kYesNoCancel | box::kWarning);
        // Yes saves first, No closes without saving, and Cancel or any other answer keeps the
        // window open.
        if (answer == box::kAnswerYes) {
            // A save that fails keeps the window and its edits.
            if (!save())
                return;
        } else if (answer != box::kAnswerNo) {
            return;
        }
    }
    close();
}

void ArchiveWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The minimum is the form's size, or less on a screen too small for it.
    if (width() < minimumWidth() || height() < minimumHeight()) {
        setEnabled(false);
        resize(qMax(width(), minimumWidth()), qMax(height(), minimumHeight()));
        setEnabled(true);
    }
    layoutControls();
}

void ArchiveWindow::layoutControls()
{
    // Example at 1024×800 with a 296-wide record grid: the record is 742 high, both tables are 718
    // wide, the changes table is 420 high, the buttons sit at x 844 and 924, and the status bar at
    // y 780.
    const int w = width();
    const int h = height();
    const int recordWidth = m_recordGrid->width();
    m_recordGrid->resize(recordWidth, h - 58);
    m_componentsGrid->resize(w - recordWidth - 10, m_componentsGrid->height());
    m_changesGrid->resize(w - recordWidth - 10, h - 380);
    m_saveButton->move(w - 180, m_saveButton->y());
    m_closeButton->move(w - 100, m_closeButton->y());
    // The form's size is the client area here, so the status bar keeps to the bottom edge
    // below the grids.
    m_statusBar->setGeometry(0, h - 20, w, 20);
}

void ArchiveWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Brings the window to the front on every show, not just the first one.
    activateWindow();
}

} // namespace korvane
