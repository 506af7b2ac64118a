#pragma once

#include "base/DeviceIndex.h"

#include <QObject>

class QAction;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;

namespace korvane {

class BrowserOptions;
class DeviceListModel;
class OrgBrowser;

// The device list of the main window with its search box and its pop-up menu.
class DeviceListPane : public QObject
{
    Q_OBJECT

public:
    DeviceListPane(OrgBrowser& browser, BrowserOptions& options, QListView* list, QLineEdit* searchEdit,
                   QPushButton* searchButton, QObject* parent = nullptr);

    // The index was replaced: rebuild the list from all of it.
    void applyIndexReply();
    // Refills the list from the index: every entry, or those matching the search box.
    void fillDeviceList(bool matchingOnly);
    // Flips the name display, remembers it and lists every entry again.
    void toggleDeviceNames();
    // Empties the view; the index stays.
    void clearView();
    // A node was chosen in the tree: the view empties and a device waiting to be selected is
    // forgotten (its list is not the one coming).
    void onNodeChosen();
    // Selects the device `deviceId` as soon as a list holding it is shown, with the search box
    // emptied so that the whole list shows.
    void selectWhenListed(const QByteArray& deviceId);
    const QByteArray& deviceAwaited() const { return m_awaitedDevice; }
    // The list is disabled while labels are made.
    void setEnabled(bool enabled);
    // Offline, the list opens archives read-only and offers nothing that needs the server.
    void setOffline(bool offline) { m_offline = offline; }

    // The current item: the first selected row, or -1.
    int currentRow() const;
    void selectAll();
    void invertSelection();
    QMenu* menu() const { return m_menu; }
    DeviceListModel* model() const { return m_model; }

signals:
    // A count text for status bar part 0.
    void countChanged(const QString& text);
    // Open a device's archive.
    void browseRequested(const korvane::DeviceEntry& device);
    // Make QR labels for these devices, in list order.
    void labelsRequested(const QList<korvane::DeviceEntry>& devices);
    // Open the plan editor for a device, whose plan is kept under `deviceText` (its caption).
    void plansRequested(const korvane::DeviceEntry& device, const QByteArray& deviceText);
    // Repeat the tree's node choice.
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_listViewport = nullptr; // kept: the filter may run while the view is being destroyed
    void buildMenu();
    void popupMenu(const QPoint& globalPos);
    void browseCurrent();
    void labelSelected();
    void planForCurrent();
    // Selects and shows the awaited device when the list holds it.
    bool selectAwaited();

    OrgBrowser& m_browser;
    BrowserOptions& m_options;
    QListView* m_list;
    QLineEdit* m_searchEdit;
    QPushButton* m_searchButton;
    DeviceListModel* m_model;
    QMenu* m_menu = nullptr;
    QAction* m_browseAction = nullptr;
    QAction* m_labelAction = nullptr;
    QAction* m_planAction = nullptr;
    QByteArray m_awaitedDevice; // chosen in the search over every unit
    bool m_offline = false;
};

} // namespace korvane
