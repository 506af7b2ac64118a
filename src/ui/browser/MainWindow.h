#pragma once

#include "base/HelpFile.h"
#include "wire/SearchPayload.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTreeWidget;

namespace korvane {

class AccountSession;
class BrowserOptions;
class DeviceSearch;
class LabelMaker;
class Navigator;
class OfflineMode;
class OrgBrowser;
class Prompter;
class ShareSession;
class VersionCheck;
class DeviceListPane;
class OrgTreePane;
class PartStatusBar;
class PictureButton;
class SearchWindow;
class WindowEndpoint;

// The features the main window shows and asks: browsing, the account (who is logged in, a
// changed level), its remembered options, the update check of its menu, a file handed over
// before the login, the label runs (the list is disabled while one goes on), the search over
// every unit (shown only when the server offers it) and the offline mode (its banner).
struct MainWindowFeatures
{
    OrgBrowser& browser;
    DeviceSearch& search;
    AccountSession& account;
    BrowserOptions& options;
    VersionCheck& versions;
    ShareSession& share;
    LabelMaker& labels;
    OfflineMode& offline;
};

// The working window after login: search box, organization tree, device list, status bar,
// menus, the tray icon and the two remembered window options.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(const MainWindowFeatures& features, Navigator& navigator, Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The permission picture and the nickname in the status bar and the account menu item.
    void showPermission();
    // Whether status bar part 1 shows the administrator's picture.
    bool administratorPictureShown() const;
    // Called before the window is destroyed by a switch of account or the exit: it stops
    // listening to the core, so a closing window shows nothing more.
    void prepareForDestruction();

    // Whether closing hides the window in the tray (false where no tray exists: then the
    // window is minimized instead, so that it can never become unreachable).
    void setTrayAvailable(bool available) { m_trayAvailable = available; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    // Where "帮助主题(&H)" looks for the user guide (the run directory and the program's folder
    // by default).
    void setHelpLocations(const HelpLocations& where) { m_helpLocations = where; }
    const HelpLocations& helpLocations() const { return m_helpLocations; }
    OrgTreePane* treePane() const { return m_treePane; }
    // The endpoints a second start finds: "whwnd" (this window) and "ehwnd" (its hand-off box).
    int frontToken() const;
    int handOffToken() const;
    DeviceListPane* listPane() const { return m_listPane; }

    // The search over every unit: opened with the text of the search box, or raised.
    void openSearchWindow();
    SearchWindow* searchWindow() const { return m_searchWindow; }
    // Selects the unit of `hit` in the tree and, once its list has arrived, the device.
    void locate(const korvane::search::Hit& hit);

    // The banner shown while the session is offline ("离线：只读，数据截至 …"), or null.
    QLabel* offlineBanner() const { return m_offlineBanner; }

    static constexpr int kMinimumWidth = 635;
    static constexpr int kMinimumHeight = 416;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_treeViewport = nullptr; // kept: the filter may run while the view is being destroyed
    void buildControls();
    void buildMenus();
    void buildTray();
    void create();
    void layoutControls();
    void onFirstActivation();
    void applyStayOnTop();
    void toggleStayOnTop();
    void toggleMinimizeOnClose();
    void onTrayActivated(int reason);
    void restoreFromTray();
    void openHelp();
    void openWebSite();
    void showAbout();
    void onStatusBarPressed(Qt::MouseButton button, int x);
    void connectCore();
    bool filterTreeMouse(QMouseEvent* mouse);
    void showSearchAvailable(bool available);
    // Offline: the banner, the tree and the list below it, and nothing that needs the server.
    void showOfflineState(bool offline);
    void showOfflineDataTime();

    MainWindowFeatures m_features;
    Navigator& m_navigator;
    Prompter& m_prompter;
    WindowEndpoint* m_frontEndpoint = nullptr;   // "whwnd"
    WindowEndpoint* m_handOffEndpoint = nullptr; // "ehwnd"
    bool m_activatedOnce = false;
    bool m_trayAvailable = true;
    bool m_leaving = false;
    HelpLocations m_helpLocations;

    QWidget* m_client_area = nullptr;
    QLineEdit* m_handOffBox = nullptr;     // 编辑框2
    QLabel* m_searchLabel = nullptr;       // 透明标签1
    QLineEdit* m_searchEdit = nullptr;     // 编辑框1
    QPushButton* m_searchButton = nullptr; // 按钮1
    QPushButton* m_searchAllButton = nullptr;
    SearchWindow* m_searchWindow = nullptr;
    QAction* m_searchAllAction = nullptr;
    QLabel* m_offlineBanner = nullptr;
    QAction* m_passwordAction = nullptr;
    QAction* m_nicknameAction = nullptr;
    QAction* m_updateAction = nullptr;
    PictureButton* m_banner = nullptr;     // 图形按钮2
    QTreeWidget* m_tree = nullptr;         // 树型框1
    QListView* m_deviceList = nullptr;     // 超表1
    PartStatusBar* m_statusBar = nullptr;  // 状态条1
    OrgTreePane* m_treePane = nullptr;
    DeviceListPane* m_listPane = nullptr;

    QAction* m_stayOnTopAction = nullptr;
    QAction* m_minimizeOnCloseAction = nullptr;
    QAction* m_accountAction = nullptr;
    QAction* m_deviceNamesAction = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;

    // The tree's right edge follows the pointer while the left button is held in the tree.
    bool m_draggingTreeEdge = false;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
};

} // namespace korvane
