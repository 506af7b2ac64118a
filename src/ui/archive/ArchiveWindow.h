#pragma once

#include "archive/FetchedArchive.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace korvane {

class ArchiveGridModel;
class ArchiveGridView;
class ArchiveService;
class CellGrid;
class Prompter;
class SpacedCaption;
class TableRowEditor;

// The archive editor of one device: the archive record, the main components and the change
// records in three grids, the two counts that a QR scan shows and the view password. The window
// is bound to the archive it shows (device, cache file, digest): saving writes the archive text
// to exactly that device's cache file and uploads it, whatever has been opened since.
class ArchiveWindow : public QWidget
{
    Q_OBJECT

public:
    ArchiveWindow(ArchiveService& archives, Prompter& prompter, QWidget* parent = nullptr);
    ~ArchiveWindow() override;

    // Shows `archive`: the edit boxes from its device (the view password masked as "xju"), the
    // grids from its cache file. The window is bound to it from now on.
    void showArchive(const FetchedArchive& archive);
    // The archive the window shows.
    const FetchedArchive& archive() const { return m_archive; }
    // Fills the three grids from an archive file; an unreadable file loads as an empty text.
    // Clears archiveModified.
    void loadArchive(const QString& path);
    // The archive text of the grids and boxes. Commits the edit boxes into the shown device.
    QByteArray buildArchiveText();
    // "保存数据(&S)": writes the archive text to the shown device's cache file (replacing it
    // whole) and uploads it. Returns whether the edits are saved (kept locally at least); a file
    // that cannot be written is told, and the edits stay in the window.
    bool saveArchive();
    // Drops the edits: the shown archive is loaded again from its cache file.
    void discardChanges();
    // The server stored a save of `device`: when this window shows it, the edit boxes are
    // committed again into the device and its index entry; nothing is sent.
    void onArchiveTaken(const DeviceEntry& device);

    // A cell of the archive record, as shown.
    QString recordCell(int row, int column) const;
    // The archive record as loaded or edited: names in column 0, values in column 1.
    const CellGrid& recordGrid() const;
    // A cell was changed by the user since the last load (or the last successful save).
    bool archiveModified() const { return m_modified; }
    // Whether closing or opening another device would lose edits: a cell being typed into is
    // committed first and counts.
    bool hasUnsavedChanges();

    // The current time, for the date of an appended change record.
    void setClock(std::function<QDateTime()> clock);

    // Shows "历史版本(&H)" when the server keeps the versions of archives for the client.
    void setHistoryShown(bool shown);

signals:
    // "历史版本(&H)": the versions of the shown device.
    void historyRequested(const korvane::DeviceEntry& device);

public:

    static constexpr int kFormWidth = 1024;
    static constexpr int kFormHeight = 800;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildGrids();
    void layoutControls();
    // Whether closing may go on: with unsaved edits of a user who may save, the question first.
    bool mayClose();
    void commitEditBoxes();
    void onRecordCellEdited();

    ArchiveService& m_archives;
    Prompter& m_prompter;
    FetchedArchive m_archive;
    bool m_modified = false;

    QLabel* m_recordTitle = nullptr;            // 透明标签1
    SpacedCaption* m_componentsTitle = nullptr; // 透明标签3
    SpacedCaption* m_changesTitle = nullptr;    // 透明标签2
    QLineEdit* m_componentsShownEdit = nullptr; // 编辑框1
    QLineEdit* m_changesShownEdit = nullptr;    // 编辑框2
    QLineEdit* m_viewPasswordEdit = nullptr;    // 编辑框3
    QPushButton* m_historyButton = nullptr;     // 按钮_历史
    QPushButton* m_saveButton = nullptr;        // 按钮_保存
    QPushButton* m_closeButton = nullptr;       // 按钮1
    QStatusBar* m_statusBar = nullptr;          // 状态条1

    ArchiveGridModel* m_recordModel = nullptr;
    ArchiveGridModel* m_componentsModel = nullptr;
    ArchiveGridModel* m_changesModel = nullptr;
    ArchiveGridView* m_recordGrid = nullptr;     // 高表1
    ArchiveGridView* m_componentsGrid = nullptr; // 高表2
    ArchiveGridView* m_changesGrid = nullptr;    // 高表3
    TableRowEditor* m_componentsRows = nullptr;
    TableRowEditor* m_changesRows = nullptr;
};

} // namespace korvane
