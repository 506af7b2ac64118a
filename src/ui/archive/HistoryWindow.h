#pragma once

#include "archive/ArchiveHistory.h"
#include "base/DeviceIndex.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace korvane {

class Prompter;

// The versions of one device's archive: the list (newest first, with time, who saved it and its
// size), the differences between two versions by grid and cell, and "恢复此版本(&R)" for users who
// may change the archive. One version chosen is compared with the one before it, two chosen are
// compared with each other. The window is bound to its device: answers about any other device
// are not its own.
class HistoryWindow : public QWidget
{
    Q_OBJECT

public:
    HistoryWindow(ArchiveHistory& history, Prompter& prompter, DeviceEntry device, QWidget* parent = nullptr);

    const DeviceEntry& device() const { return m_device; }
    // Asks the server for the list again.
    void refresh();
    // "恢复此版本(&R)": asks, then restores the one version chosen.
    void restoreChosen();

    // The numbers of the versions the differences are shown for (older, newer); 0 for an empty
    // archive before the first version.
    std::pair<int, int> compared() const { return m_compared; }

signals:
    // A version became the current archive again (as version `restoredAs`).
    void restored(const korvane::DeviceEntry& device, int restoredAs);

private:
    void onVersions(const QByteArray& deviceId, ArchiveHistory::Status status,
                    const QList<ArchiveVersionEntry>& versions);
    void onVersion(const QByteArray& deviceId, int number, ArchiveHistory::Status status, const QByteArray& text);
    void onRestoreDone(const QByteArray& deviceId, int number, ArchiveHistory::Status status, int restoredAs);
    void onChosenChanged();
    // Shows the differences of the compared versions once both texts are here.
    void showDifferences();
    QList<int> chosenNumbers() const;

    ArchiveHistory& m_history;
    Prompter& m_prompter;
    const DeviceEntry m_device;
    QList<ArchiveVersionEntry> m_versions; // oldest first
    QHash<int, QByteArray> m_texts;        // version texts received
    QList<int> m_requested;                // version texts asked for and not yet received
    std::pair<int, int> m_compared{0, 0};
    bool m_restoring = false;
    QString m_note; // told before the next list's count

    QTreeWidget* m_versionList = nullptr;
    QLabel* m_comparison = nullptr;
    QTreeWidget* m_differences = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace korvane
