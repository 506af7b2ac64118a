/*
 * Builds and runs the browser's main window: the search row, the organisation tree, the device
 * list, an offline banner and a two-part status bar, placed at fixed design coordinates and then
 * laid out to the window's size. The tree and list panes do the work; the window wires their
 * signals to each other, to the session, account, label, search and offline objects, and to the
 * navigator, which takes the requests for other windows. Menus and a tray icon sit alongside, and
 * the minimise-on-close option decides what closing does. The constructor's order matters:
 * controls come before menus, and both before connectCore and create, which use them.
 */
#include "ui/browser/MainWindow.h"

#include "accounts/AccountSession.h"
#include "accounts/LoginRules.h"
#include "base/Navigator.h"
#include "base/Prompter.h"
#include "base/Session.h"
#include "base/WindowEndpoint.h"
#include "browser/BrowserOptions.h"
#include "browser/DeviceSearch.h"
#include "browser/OrgBrowser.h"
#include "labels/LabelMaker.h"
#include "offline/OfflineMode.h"
#include "platform/WorkingSet.h"
#include "sharing/ShareSession.h"
#include "text/Gbk.h"
#include "ui/browser/DeviceListPane.h"
#include "ui/browser/OrgTreePane.h"
#include "ui/browser/SearchWindow.h"
#include "update/VersionCheck.h"
#include "widgets/AppIcon.h"
#include "widgets/DesignPlace.h"
#include "widgets/PartStatusBar.h"
#include "widgets/Picture.h"
#include "widgets/PictureButton.h"
#include "widgets/PlainText.h"
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QOperatingSystemVersion>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <QUrl>

namespace korvane {
namespace {

const QString kWebSite = QStringLiteral("https://korvane.example.org/");
// Status bar part widths; onStatusBarPressed takes a press right of the first width (x > 150) as a
// press on the user part.
constexpr int kBarPartWidths[] = {150, 200};
constexpr int kPanesTop = 40; // the top of the tree and the list
// layoutControls adds 2 below this height before the panes start.
constexpr int kOfflineBannerHeight = 22;

// index picks one of four pictures and must be 0 to 3; showPermission passes PermissionPicture's
// value.
QPixmap barPicture(int index, qreal ratio)
{
    static const char* files[] = {":/pictures/bar-search.gif", ":/pictures/bar-person-green.gif",
                                  ":/pictures/bar-person-orange.gif", ":/pictures/bar-person-red.gif"};
    return LoadPicture(QString::fromLatin1(files[index]), ratio);
}

QAction* addItem(QMenu* menu, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(caption);
    return action;
}

} // namespace

MainWindow::MainWindow(const MainWindowFeatures& features, Navigator& navigator, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent),
      m_features(features),
      m_navigator(navigator),
      m_prompter(prompter),
      m_frontEndpoint(new WindowEndpoint(this)),
      m_handOffEndpoint(new WindowEndpoint(this))
{
    setObjectName(QStringLiteral("MainWindow"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setGeometry(50, 50, kMinimumWidth, kMinimumHeight);
    KeepOnScreen(this);
    // Checked once here: closeEvent hides to the tray only when this was true, and otherwise
    // minimises.
    m_trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    // Help is looked for in the working directory and the program directory; the third value
    // records whether the platform is Windows.
    m_helpLocations = {QDir::currentPath(), QCoreApplication::applicationDirPath(),
                       QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows};
    buildControls();
    buildMenus();
    buildTray();
    connectCore();
    // create comes last because it reads the options into the built actions, shows the permission
    // and asks for the tree.
    create();
}

void MainWindow::connectCore()
{
    const Session& session = m_features.browser.session();
    connect(&m_features.browser, &OrgBrowser::treeArrived, m_treePane, &OrgTreePane::applyTree);
    // The list empties before the index is replaced, so its rows do not refer to entries of the
    // old index, and is rebuilt from all of the new one afterwards.
    connect(&session, &Session::deviceIndexAboutToBeReplaced, m_listPane, &DeviceListPane::clearView);
    connect(&session, &Session::deviceIndexReplaced, m_listPane, &DeviceListPane::applyIndexReply);
    connect(&m_features.account, &AccountSession::permissionChanged, this, &MainWindow::showPermission);
    // The list waits while labels are made.
    connect(&m_features.labels, &LabelMaker::runningChanged, m_listPane,
            [this](bool running) { m_listPane->setEnabled(!running); });
    connect(&m_features.search, &DeviceSearch::availabilityChanged, this, &MainWindow::showSearchAvailable);
    // Called once directly so the search button and menu item match the state before any change
    // signal comes.
    showSearchAvailable(m_features.search.available());
    connect(&session, &Session::offlineChanged, this, [this](bool offline) {
        showOfflineState(offline);
        if (!offline) {
            // Back online: the tree and the lists come from the server again.
            m_listPane->onNodeChosen();
            m_treePane->requestTree();
        }
    });
    connect(&m_features.offline, &OfflineMode::shownDataTimeChanged, this, &MainWindow::showOfflineDataTime);
    // Applies the current offline state once, which also lays out the controls with or without the
    // banner.
    showOfflineState(session.offline());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    m_client_area = new QWidget(this);
    m_client_area->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client_area);
    QWidget* area = m_client_area;

    // The hand-off box is kept hidden with zero size.
    m_handOffBox = placeControl(new QLineEdit(area), "编辑框2", 8, 8, 0, 0);
    m_handOffBox->hide();
    m_searchLabel = placeControl(new QLabel(QStringLiteral(u"设备名称/编号："), area), "透明标签1", 8, 14, 96, 18);
    m_searchEdit = placeControl(new QLineEdit(area), "编辑框1", 96, 8, 216, 24);
    m_searchButton = placeControl(new QPushButton(QStringLiteral(u"搜 索&S"), area), "按钮1", 320, 8, 80, 24);
    // The search over every unit, beside the search of the list; shown when the server offers it.
    m_searchAllButton = placeControl(new QPushButton(QStringLiteral(u"全部"), area), "全部单位查找", 404, 8, 40, 24);
    m_searchAllButton->setToolTip(QStringLiteral(u"在全部单位中查找设备 (Ctrl+F)"));
    m_searchAllButton->hide();
    connect(m_searchAllButton, &QPushButton::clicked, this, &MainWindow::openSearchWindow);
    m_banner = placeControl(new PictureButton(area), "图形按钮2", 448, 0, 159, 45);
    const QPixmap banner = LoadPicture(QStringLiteral(":/pictures/banner.png"), devicePixelRatioF());
    m_banner->setPictures(banner, banner);
    m_banner->setCursor(Qt::PointingHandCursor);
    m_banner->setToolTip(kWebSite);
    // The tree width set here (147) is the one layoutControls keeps and the edge drag changes.
    m_tree = placeControl(new QTreeWidget(area), "树型框1", 1, 40, 147, 224);
    m_tree->setHeaderHidden(true);
    // The tree's mouse events arrive at its viewport; the pointer is kept so eventFilter can
    // compare against it.
    m_treeViewport = m_tree->viewport();
    m_treeViewport->installEventFilter(this);
    m_deviceList = placeControl(new QListView(area), "超表1", 160, 40, 738, 328);
    // The banner starts hidden; layoutControls stretches it over the full width, and while it
    // shows it pushes the panes down.
    m_offlineBanner = placeControl(new QLabel(area), "离线横幅", 0, 40, 635, kOfflineBannerHeight);
    m_offlineBanner->setTextFormat(Qt::PlainText);
    m_offlineBanner->setAlignment(Qt::AlignCenter);
    m_offlineBanner->setAutoFillBackground(true);
    m_offlineBanner->setStyleSheet(QStringLiteral("background: #fff3c4; color: #5c4400; border-bottom: 1px solid #e0c060;"));
    m_offlineBanner->hide();
    m_statusBar = new PartStatusBar({kBarPartWidths[0], kBarPartWidths[1]}, area);
    m_statusBar->setObjectName(QStringLiteral(u"状态条1"));
    // Placeholder geometry; layoutControls pins the bar to the bottom 20 pixels.
    m_statusBar->setGeometry(0, 350, 754, 20);
    connect(m_statusBar, &PartStatusBar::pressed, this, &MainWindow::onStatusBarPressed);

    m_treePane = new OrgTreePane(m_features.browser, m_tree, this);
    m_listPane =
        new DeviceListPane(m_features.browser, m_features.options, m_deviceList, m_searchEdit, m_searchButton, this);
    // The panes reach each other only through these connections: a node choice clears the list,
    // the list's refresh asks the tree to reselect, and list counts go to status part 0.
    connect(m_treePane, &OrgTreePane::deviceViewCleared, m_listPane, &DeviceListPane::onNodeChosen);
    connect(m_listPane, &DeviceListPane::countChanged, m_statusBar,
            [this](const QString& text) { m_statusBar->setPartText(0, text); });
    connect(m_listPane, &DeviceListPane::refreshRequested, m_treePane, &OrgTreePane::selectUnit);
    // Browse, label and plan requests from the list are handed to the navigator.
    connect(m_listPane, &DeviceListPane::browseRequested, this,
            [this](const DeviceEntry& device) { m_navigator.browseDevice(device); });
    connect(m_listPane, &DeviceListPane::labelsRequested, this,
            [this](const QList<DeviceEntry>& devices) { m_navigator.makeLabels(devices); });
    connect(m_listPane, &DeviceListPane::plansRequested, this,
            [this](const DeviceEntry& device, const QByteArray& text) { m_navigator.openPlanWindow(device, text); });

    connect(m_banner, &PictureButton::clicked, this, &MainWindow::showAbout);
    // A right-button release on the banner is taken by eventFilter and opens the web site.
    m_banner->installEventFilter(this);
    // A raise request restores a minimised window before raising and activating it.
    connect(m_frontEndpoint, &WindowEndpoint::raiseRequested, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    // A second start stored its file in "exfile" and signals the hand-off endpoint: the share
    // window takes the file before the second start is answered.
    connect(m_handOffEndpoint, &WindowEndpoint::textReceived, this, [this] { m_navigator.handOffSharedFile(); });
}

void MainWindow::buildMenus()
{
    QMenu* window = menuBar()->addMenu(QStringLiteral(u"窗口(&W)"));
    // toggleStayOnTop writes this check to the options; applyStayOnTop sets it again on
    // activation.
    m_stayOnTopAction = addItem(window, QStringLiteral(u"前端显示(A)"));
    m_stayOnTopAction->setCheckable(true);
    connect(m_stayOnTopAction, &QAction::triggered, this, &MainWindow::toggleStayOnTop);
    m_minimizeOnCloseAction = addItem(window, QStringLiteral(u"关闭时最小化(N)"));
    m_minimizeOnCloseAction->setCheckable(true);
    // Checked by default; create unchecks it when the stored option is off.
    m_minimizeOnCloseAction->setChecked(true);
    connect(m_minimizeOnCloseAction, &QAction::triggered, this, &MainWindow::toggleMinimizeOnClose);
    connect(addItem(window, QStringLiteral(u"退出(&X)")), &QAction::triggered, this,
            [this] { m_navigator.exitProgram(); });

    QMenu* account = menuBar()->addMenu(QStringLiteral(u"账号管理"));
    m_accountAction = addItem(account, QStringLiteral(u"账号"));
    m_accountAction->setCheckable(true);
    m_accountAction->setChecked(true);
    // A check mark and no action: the item only shows who is logged in.
    connect(m_accountAction, &QAction::triggered, m_accountAction, [this] { m_accountAction->setChecked(true); });
    account->addSeparator();
    connect(addItem(account, QStringLiteral(u"切换账号(&A)")), &QAction::triggered, this,
            [this] { m_navigator.switchAccount(); });
    m_passwordAction = addItem(account, QStringLiteral(u"修改密码(&P)"));
    // The flag is false for the password item and true for the nickname item; a press on the
    // status bar's user part also passes true.
    connect(m_passwordAction, &QAction::triggered, this, [this] { m_navigator.openAccountWindow(false); });
    m_nicknameAction = addItem(account, QStringLiteral(u"修改昵称(&N)"));
    connect(m_nicknameAction, &QAction::triggered, this, [this] { m_navigator.openAccountWindow(true); });

    QMenu* view = menuBar()->addMenu(QStringLiteral(u"查看(&V)"));
    m_deviceNamesAction = addItem(view, QStringLiteral(u"设备名称"));
    m_deviceNamesAction->setCheckable(true);
    connect(m_deviceNamesAction, &QAction::triggered, this, [this] {
        m_listPane->toggleDeviceNames();
        m_deviceNamesAction->setChecked(m_features.options.showDeviceNames());
    });
    m_searchAllAction = addItem(view, QStringLiteral(u"在全部单位中查找(&F)..."));
    // Ctrl+F acts only while the action is enabled, that is while the search over every unit is
    // available.
    m_searchAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_searchAllAction->setEnabled(false);
    connect(m_searchAllAction, &QAction::triggered, this, &MainWindow::openSearchWindow);

    QMenu* help = menuBar()->addMenu(QStringLiteral(u"帮助(&H)"));
    connect(addItem(help, QStringLiteral(u"帮助主题(&H)")), &QAction::triggered, this, &MainWindow::openHelp);
    connect(addItem(help, QStringLiteral(u"作者网站(&W)")), &QAction::triggered, this, &MainWindow::openWebSite);
    m_updateAction = addItem(help, QStringLiteral(u"检查更新(&U)"));
    connect(m_updateAction, &QAction::triggered, this, [this] { m_features.versions.checkNow(); });
    connect(addItem(help, QStringLiteral(u"关于(&A)")), &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::buildTray()
{
    // The tray icon starts hidden; closeEvent shows it when the window hides, and restoring hides
    // it again.
    m_tray = new QSystemTrayIcon(AppIcon(), this);
    m_tray->setToolTip(QStringLiteral("Korvane"));
    m_trayMenu = new QMenu(QStringLiteral(u"托盘菜单"), this);
    m_trayMenu->setObjectName(QStringLiteral(u"托盘菜单"));
    connect(addItem(m_trayMenu, QStringLiteral(u"还原窗口(&R)")), &QAction::triggered, this,
            &MainWindow::restoreFromTray);
    // The reason travels as an int and is cast back in onTrayActivated.
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onTrayActivated(int(reason)); });
}

void MainWindow::create()
{
    setWindowTitle(QStringLiteral("Korvane"));
    // Stored options override the menu defaults: minimise-on-close starts checked and device names
    // unchecked.
    if (!m_features.options.minimizeOnClose())
        m_minimizeOnCloseAction->setChecked(false);
    if (m_features.options.showDeviceNames())
        m_deviceNamesAction->setChecked(true);
    showPermission();
    m_treePane->requestTree();
    platform::TrimWorkingSet();
}

void MainWindow::showPermission()
{
    // Every permission change empties the device list first; the next fill or index reply lists it
    // again.
    m_listPane->clearView();
    const CurrentUser& user = m_features.browser.session().user();
    // With no picture for the level, part 1 keeps the picture it had; the number is stored with
    // the picture so administratorPictureShown can read it back.
    if (const auto picture = PermissionPicture(user.permissionLevel))
        m_statusBar->setPartPicture(1, barPicture(*picture, devicePixelRatioF()), *picture);
    const QString nickname = gbk::decode(user.nickname);
    m_statusBar->setPartText(1, nickname);
    // The menu item takes the nickname through PlainCaption; the status bar takes it as decoded.
    m_accountAction->setText(PlainCaption(nickname));
}

int MainWindow::frontToken() const
{
    return m_frontEndpoint->token();
}

int MainWindow::handOffToken() const
{
    return m_handOffEndpoint->token();
}

bool MainWindow::administratorPictureShown() const
{
    // Reads back the number that showPermission stored with the picture; 1 is taken as the
    // administrator's.
    return m_statusBar->partPictureIndex(1) == 1;
}

void MainWindow::prepareForDestruction()
{
    // m_leaving makes closeEvent accept and changeEvent ignore activation from here on.
    m_leaving = true;
    // Connections from these core objects to the window, both panes and any search window are cut
    // before destruction.
    for (const QObject* core :
         std::initializer_list<const QObject*>{&m_features.browser, &m_features.account, &m_features.labels,
                                               &m_features.browser.session(), &m_features.search}) {
        disconnect(core, nullptr, this, nullptr);
        disconnect(core, nullptr, m_treePane, nullptr);
        disconnect(core, nullptr, m_listPane, nullptr);
        if (m_searchWindow)
            disconnect(core, nullptr, m_searchWindow, nullptr);
    }
    // The tray icon is hidden as the window goes.
    m_tray->hide();
}

void MainWindow::showSearchAvailable(bool available)
{
    m_searchAllButton->setVisible(available);
    m_searchAllAction->setEnabled(available);
    // Losing availability also closes an open search window.
    if (!available && m_searchWindow)
        m_searchWindow->close();
}

void MainWindow::showOfflineState(bool offline)
{
    m_offlineBanner->setVisible(offline);
    for (QAction* action : {m_passwordAction, m_nicknameAction, m_updateAction})
        action->setEnabled(!offline);
    m_listPane->setOffline(offline);
    showOfflineDataTime();
    // Layout is redone because the banner's visibility moves the panes.
    layoutControls();
}

void MainWindow::showOfflineDataTime()
{
    const QDateTime at = m_features.offline.shownDataTime();
    // An invalid time means no saved data; otherwise the local time is shown to the minute.
    m_offlineBanner->setText(QStringLiteral(u"离线：只读，数据截至 %1")
                                 .arg(at.isValid() ? at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                                   : QStringLiteral(u"（本机没有保存的数据）")));
}

void MainWindow::openSearchWindow()
{
    if (!m_features.search.available())
        return;
    // The search window is made once and reused; its chosen hit goes to locate.
    if (!m_searchWindow) {
        m_searchWindow = new SearchWindow(m_features.search, this);
        connect(m_searchWindow, &SearchWindow::hitChosen, this, &MainWindow::locate);
    }
    // Whether the window was already visible decides below whether the list's search text is
    // searched again, so reopening a shown window keeps its results.
    const bool wasShown = m_searchWindow->isVisible();
    m_searchWindow->show();
    m_searchWindow->raise();
    m_searchWindow->activateWindow();
    m_searchWindow->textBox()->setFocus();
    // Opening the window searches for what the list's search box holds, when it holds something.
    if (!wasShown && !m_searchEdit->text().trimmed().isEmpty())
        m_searchWindow->searchFor(m_searchEdit->text().trimmed());
}

void MainWindow::locate(const search::Hit& hit)
{
    // The unit is selected in the tree before the device is awaited; a unit missing from the tree
    // gets a stop box and nothing is awaited.
    if (!m_treePane->selectNode(hit.unit)) {
        m_prompter.show(QStringLiteral(u"该组织节点不存在,请刷新列表"), box::kStop);
        return;
    }
    m_listPane->selectWhenListed(hit.deviceId);
    raise();
    activateWindow();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The minimum is the design's, or less on a screen too small for it.
    if (width() < minimumWidth() || height() < minimumHeight())
        resize(qMax(width(), minimumWidth()), qMax(height(), minimumHeight()));
    layoutControls();
}

void MainWindow::layoutControls()
{
    // With the client area 900 by 600 and the tree 147 wide, online, the list sits at x 152, y 40,
    // 743 by 538 and the tree is 538 high; offline both start at y 64 and are 514 high.
    const int w = m_client_area->width();
    const int h = m_client_area->height();
    const int treeWidth = m_tree->width();
    // Offline, the banner takes the top of the tree's and the list's place.
    const int banner = m_offlineBanner->isHidden() ? 0 : kOfflineBannerHeight + 2;
    m_offlineBanner->setGeometry(0, kPanesTop, w, kOfflineBannerHeight);
    m_deviceList->setGeometry(treeWidth + 5, kPanesTop + banner, w - treeWidth - 10, h - 62 - banner);
    // The picture banner stays flush with the right edge.
    m_banner->move(w - m_banner->width(), m_banner->y());
    m_tree->setGeometry(m_tree->x(), kPanesTop + banner, treeWidth, h - 62 - banner);
    // The bar fills the bottom 20 pixels; the 62 taken off above covers the 40 of the top row and
    // this bar, with 2 to spare.
    m_statusBar->setGeometry(0, h - 20, w, 20);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                            || event->type() == QEvent::MouseButtonRelease;
    // Tree viewport mouse events go to the edge drag, which may take them; the rest pass on.
    if (mouseEvent && watched == m_treeViewport) {
        if (filterTreeMouse(static_cast<QMouseEvent*>(event)))
            return true;
    } else if (mouseEvent && watched == m_banner && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        openWebSite();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The tree's right edge follows the pointer while the left button is held in the tree. The
// sizing drag owns the mouse until the button is released: the moves do not reach the tree, so
// crossing rows does not change the current node (no "设名" and no stop box mid-drag). Returns
// true when the event is taken.
bool MainWindow::filterTreeMouse(QMouseEvent* mouse)
{
    switch (mouse->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            m_draggingTreeEdge = true;
            // Every left press in the tree starts a drag, recording the pointer's screen x and the
            // tree width; the press itself still reaches the tree.
            m_dragStartX = int(mouse->globalPosition().x());
            m_dragStartWidth = m_tree->width();
        }
        return false;
    case QEvent::MouseMove:
        // A move without the left button held passes to the tree unchanged.
        if (!m_draggingTreeEdge || !(mouse->buttons() & Qt::LeftButton))
            return false;
        {
            // The width stays between 40 and the client width less 60: dragging 100 pixels right
            // from 147 in a 900-wide area gives 247, and the ceiling there is 840.
            const int maxWidth = qMax(40, m_client_area->width() - 60);
            const int width = qBound(40, m_dragStartWidth + int(mouse->globalPosition().x()) - m_dragStartX, maxWidth);
            if (width != m_tree->width()) {
                m_tree->resize(width, m_tree->height());
                layoutControls();
            }
        }
        // Moves are taken even when the width does not change, so the tree sees none while the
        // drag lasts.
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && m_draggingTreeEdge) {
            // The release ends the drag and still passes on to the tree.
            m_draggingTreeEdge = false;
            layoutControls();
        }
        return false;
    default:
        return false;
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only gaining activation counts, and nothing is done once the window is leaving.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || m_leaving)
        return;
    applyStayOnTop();
    // The first activation alone checks for a shared file handed over at start.
    if (!m_activatedOnce) {
        m_activatedOnce = true;
        onFirstActivation();
    }
}

void MainWindow::onFirstActivation()
{
    if (m_features.share.pendingHandedFile().isEmpty())
        return;
    // The pending file is forgotten whatever the answer, so the question comes once.
    const int answer = m_prompter.show(QStringLiteral(u"登录成功,是否继续分享文件？"), box::kYesNo | box::kQuestion);
    if (answer == box::kAnswerYes)
        m_navigator.handOffSharedFile();
    m_features.share.forgetHandedFile();
}

void MainWindow::applyStayOnTop()
{
    const bool onTop = m_features.options.stayOnTop();
    // Only an option that is on sets the check; one that is off leaves the check as it is.
    if (onTop)
        m_stayOnTopAction->setChecked(true);
    // Changing the flag re-creates the native window, so only when it really changes.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != onTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        // setWindowFlag hides the window, so show brings it back.
        show();
    }
}

void MainWindow::toggleStayOnTop()
{
    const bool onTop = m_stayOnTopAction->isChecked();
    // The new check state is stored first, then the window flag follows it.
    m_features.options.setStayOnTop(onTop);
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != onTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        show();
    }
}

void MainWindow::toggleMinimizeOnClose()
{
    m_features.options.setMinimizeOnClose(m_minimizeOnCloseAction->isChecked());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_leaving) {
        event->accept();
        return;
    }
    if (m_minimizeOnCloseAction->isChecked()) {
        // Ignoring keeps the window alive; with a tray it hides to the tray, else it is minimised.
        event->ignore();
        if (m_trayAvailable) {
            hide();
            m_tray->show();
        } else {
            showMinimized();
        }
        return;
    }
    event->ignore(); // the exit destroys the window itself
    m_navigator.exitProgram();
}

void MainWindow::onTrayActivated(int reason)
{
    switch (QSystemTrayIcon::ActivationReason(reason)) {
    case QSystemTrayIcon::Context:
        // A right-click on the tray icon opens its menu at the pointer; a double-click shows the
        // window and hides the icon.
        m_trayMenu->popup(QCursor::pos());
        break;
    case QSystemTrayIcon::DoubleClick:
        show();
        m_tray->hide();
        break;
    default:
        break;
    }
}

void MainWindow::restoreFromTray()
{
    m_tray->hide();
    show();
}

void MainWindow::openHelp()
{
    const std::optional<QString> file = FindHelpFile(m_helpLocations);
    if (!file) {
        // When no help file is found, the box lists every path tried, with native separators.
        QStringList places;
        for (const QString& candidate : HelpFileCandidates(m_helpLocations))
            places.append(QDir::toNativeSeparators(candidate));
        m_prompter.show(QStringLiteral(u"找不到帮助文件（用户指南），请重新安装 Korvane。\n已查找：\n")
                            + places.join(u'\n'),
                        box::kWarning);
        return;
    }
    // A found file that the desktop cannot open gets a warning of its own.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(*file)))
        m_prompter.show(QStringLiteral(u"无法打开帮助文件：\n") + QDir::toNativeSeparators(*file), box::kWarning);
}

void MainWindow::openWebSite()
{
    QDesktopServices::openUrl(QUrl(kWebSite));
}

void MainWindow::showAbout()
{
    // The box opens window-modal and deletes itself on close, so each call makes a new one.
    auto* about = new QMessageBox(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setObjectName(QStringLiteral("aboutBox"));
    about->setWindowTitle(QStringLiteral("Korvane"));
    about->setIconPixmap(LoadPicture(QStringLiteral(":/pictures/app-icon.png"), devicePixelRatioF()));
    about->setText(QStringLiteral(u"Korvane 设备档案客户端 %1\n作者：Korvane 开发组  %2")
                       .arg(QString::fromLatin1(m_features.browser.session().localVersion()), kWebSite));
    about->open();
}

void MainWindow::onStatusBarPressed(Qt::MouseButton button, int x)
{
    // x is in bar coordinates; past the first part's 150 pixels the press opens the account window
    // as the nickname item does.
    if (button == Qt::LeftButton && x > kBarPartWidths[0])
        m_navigator.openAccountWindow(true);
}

} // namespace korvane
