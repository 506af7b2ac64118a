#include "app/WindowOwner.h"

#include "app/Client.h"
#include "app/StartUp.h"
#include "base/Prompter.h"
#include "platform/WorkingSet.h"
#include "text/Gbk.h"
#include "ui/accounts/AccountWindow.h"
#include "ui/accounts/LoginWindow.h"
#include "ui/accounts/RegisterWindow.h"
#include "ui/accounts/ServerSettingsWindow.h"
#include "ui/archive/ArchiveWindow.h"
#include "ui/archive/HistoryWindow.h"
#include "ui/browser/MainWindow.h"
#include "ui/plans/PlanWindow.h"
#include "ui/sharing/ShareWindow.h"
#include "ui/update/UpdateWindow.h"

#include <QCoreApplication>

namespace korvane {
namespace {

// The account windows close themselves and are deleted on close; a second request while one
// is open brings that one to the front.
bool raiseExisting(QWidget* window)
{
    if (!window)
        return false;
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace

WindowOwner::WindowOwner(Client& client, QObject* parent)
    : QObject(parent),
      m_client(client),
      m_login(std::make_unique<LoginWindow>(client.account, client.keeper, *this, client.prompter))
{
    connect(&m_client, &Client::connectionLost, this, &WindowOwner::onConnectionLost);
    connect(m_login.get(), &LoginWindow::closing, this, &WindowOwner::onLoginWindowClosing);
    connect(&m_client.archives, &ArchiveService::archiveOpened, this, &WindowOwner::showArchive);
    connect(&m_client.archives, &ArchiveService::uploadFailed, this, &WindowOwner::onUploadFailed);
    // A newer version on the server: the update window, or the end when the user declines.
    connect(&m_client.versionCheck, &VersionCheck::updateRequested, this, &WindowOwner::openUpdateWindow);
    connect(&m_client.versionCheck, &VersionCheck::endRequested, this, &WindowOwner::endProgram);
    connect(&m_client.session, &Session::offlineChanged, this, &WindowOwner::onOfflineChanged);
}

WindowOwner::~WindowOwner()
{
    for (QWidget* window : {m_shareWindow.data(), m_registerWindow.data(), m_updateWindow.data(), m_planWindow.data(),
                            m_accountWindow.data(), m_archiveWindow.data(), m_settingsWindow.data(),
                            m_historyWindow.data()})
        delete window;
    if (m_main) {
        disconnect(m_main, nullptr, this, nullptr);
        delete m_main;
    }
    m_login.reset();
}

bool WindowOwner::start(const QStringList& arguments, const QString& launchDirectory, const QString& desktopDataHome)
{
    StartUp startUp{m_client,  m_login->endpointToken(), QCoreApplication::applicationFilePath(),
                    arguments, launchDirectory,          desktopDataHome};
    if (startUp.run() == StartUp::Result::EndProcess)
        return false;
    m_login->showRemembered();
    m_client.keeper.start();
    platform::TrimWorkingSet();
    return true;
}

ArchiveWindow* WindowOwner::archive() const
{
    return qobject_cast<ArchiveWindow*>(m_archiveWindow.data());
}

void WindowOwner::showMainWindow()
{
    m_login->hide();
    if (!m_main) {
        const MainWindowFeatures features{m_client.browser, m_client.search,       m_client.account,
                                          m_client.options, m_client.versionCheck, m_client.share,
                                          m_client.labels,  m_client.offline};
        m_main = new MainWindow(features, *this, m_client.prompter);
        m_main->setHelpLocations(
            {m_client.run.root(), QCoreApplication::applicationDirPath(), m_main->helpLocations().compiledHelpOpens});
        connect(m_main, &QObject::destroyed, this, &WindowOwner::onMainWindowDestroyed);
        // While the main window is open the keeper does not try to connect; offline it goes on,
        // so that the client is back online as soon as the server is.
        if (!m_client.session.offline())
            m_client.keeper.suspend();
        // A second start finds this window and its hand-off box.
        m_client.config.write(config::kMainWindow, QByteArray::number(m_main->frontToken()));
        m_client.config.write(config::kHandOffWindow, QByteArray::number(m_main->handOffToken()));
    }
    m_main->show();
}

void WindowOwner::onConnectionLost()
{
    // The password stays in its box: the automatic login after the reconnect needs it. The
    // share window stays: its upload starts over after that login, and another user's login
    // closes it.
    if (m_main)
        returnToLogin(Keep::DownloadsAndShare);
}

void WindowOwner::onOfflineChanged(bool offline)
{
    if (offline)
        return;
    if (!m_client.session.loggedIn()) {
        // The offline session ended without a login (the server refused it): back to the login.
        if (m_main && !m_switchingAccount)
            returnToLogin();
        return;
    }
    // Back online: an archive shown read-only is fetched again, checked with the server.
    if (ArchiveWindow* window = archive(); window && window->isVisible() && window->archive().readOnly)
        m_client.archives.browse(window->archive().device);
}

void WindowOwner::switchAccount()
{
    returnToLogin();
    // On a shared desktop the next person must not find the previous password in the box.
    m_login->clearPasswordUnlessRemembered();
}

void WindowOwner::returnToLogin(Keep keep)
{
    m_switchingAccount = true;
    m_client.config.write(config::kMainWindow, QByteArray::number(m_login->endpointToken()));
    m_client.account.logOut();
    closeUserWindows(keep);
}

void WindowOwner::retire(QWidget* window)
{
    if (!window)
        return;
    window->hide();
    m_client.prompter.whenIdle([window = QPointer<QWidget>(window)] {
        if (window)
            window->deleteLater();
    });
}

void WindowOwner::closeUserWindows(Keep keep)
{
    // An update that is downloading outlives a lost connection: it starts over once the keeper
    // is connected again.
    QWidget* update = m_client.update.active() ? nullptr : m_updateWindow.data();
    QWidget* share = keep == Keep::DownloadsAndShare ? nullptr : m_shareWindow.data();
    for (QWidget* window : {share, m_registerWindow.data(), update, m_planWindow.data(), m_accountWindow.data(),
                            m_historyWindow.data()})
        retire(window);
    m_client.labels.stop();
    if (m_main) {
        // Forgotten at once, so that a new login opens a new main window even before this one
        // is gone; its destruction still returns to the login window after a switch.
        MainWindow* closing = m_main;
        m_main = nullptr;
        closing->prepareForDestruction();
        retire(closing);
    }
}

void WindowOwner::exitProgram()
{
    // The archive window asks about edits not saved yet; "取消" keeps the program running.
    if (ArchiveWindow* window = archive(); window && window->isVisible() && !window->close())
        return;
    endProgram();
}

void WindowOwner::endProgram()
{
    closeUserWindows();
    retire(m_updateWindow);
    retire(m_archiveWindow);
    m_login->close();
}

void WindowOwner::onLoginWindowClosing()
{
    m_client.keeper.suspend();
    m_client.session.setEnding();
    QCoreApplication::quit();
}

void WindowOwner::openRegisterWindow()
{
    if (raiseExisting(m_registerWindow))
        return;
    auto* window = new RegisterWindow(m_client.account, m_login.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    connect(window, &RegisterWindow::registered, m_login.get(), &LoginWindow::takeRegisteredUser);
    m_registerWindow = window;
    window->show();
}

void WindowOwner::openServerSettingsWindow()
{
    if (raiseExisting(m_settingsWindow))
        return;
    auto* window = new ServerSettingsWindow(m_client.serverSettings);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_settingsWindow = window;
    window->show();
}

void WindowOwner::openAccountWindow(bool nicknameMode)
{
    if (raiseExisting(m_accountWindow))
        return;
    auto* window = new AccountWindow(m_client.account, nicknameMode, m_main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    m_accountWindow = window;
    window->show();
}

void WindowOwner::browseDevice(const DeviceEntry& device)
{
    // Edits of the device on show are never dropped without a word.
    ArchiveWindow* window = archive();
    if (window && window->isVisible() && window->hasUnsavedChanges()) {
        QPointer<ArchiveWindow> alive(window);
        const int answer = m_client.prompter.show(QStringLiteral(u"保存修改?"), box::kYesNoCancel | box::kQuestion);
        if (answer == box::kAnswerCancel || !alive)
            return;
        if (answer == box::kAnswerYes && !alive->saveArchive())
            return; // not saved: the window keeps its device and its edits
        if (answer == box::kAnswerNo)
            alive->discardChanges();
    }
    m_client.archives.browse(device);
}

void WindowOwner::makeLabels(const QList<DeviceEntry>& devices)
{
    m_client.labels.makeLabels(devices);
}

void WindowOwner::openPlanWindow(const DeviceEntry&, const QByteArray& deviceText)
{
    // An open editor keeps its device; the new one waits for the next opening.
    if (raiseExisting(m_planWindow))
        return;
    auto* window = new PlanWindow(m_client.plans, m_client.prompter, deviceText);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_planWindow = window;
    window->show();
}

void WindowOwner::openUpdateWindow()
{
    if (m_updateWindow)
        return;
    auto* window = new UpdateWindow(m_client.update, m_client.prompter);
    window->setWindowModality(Qt::ApplicationModal);
    m_updateWindow = window;
    // Whatever ended the update (done, "更错", or closed by the user), the client ends with it.
    connect(window, &UpdateWindow::closed, this, &WindowOwner::endProgram);
    window->show();
}

void WindowOwner::handOffSharedFile()
{
    // One share window: a new hand-off reuses an open one, which shows the new file's upload.
    if (!m_shareWindow) {
        auto* window = new ShareWindow(m_client.share, m_client.prompter);
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_shareWindow = window;
    }
    raiseExisting(m_shareWindow);
    m_client.share.takeHandedFile();
}

void WindowOwner::showArchive(const FetchedArchive& fetched)
{
    // One editor for the client: a device opened while it is open is shown in it, bound to the
    // new device from now on.
    ArchiveWindow* window = archive();
    if (!window) {
        window = new ArchiveWindow(m_client.archives, m_client.prompter);
        m_archiveWindow = window;
        connect(window, &ArchiveWindow::historyRequested, this, &WindowOwner::openHistoryWindow);
    }
    window->setHistoryShown(m_client.history.available());
    window->showArchive(fetched);
    window->show();
    window->raise();
    window->activateWindow();
}

HistoryWindow* WindowOwner::historyWindow() const
{
    return qobject_cast<HistoryWindow*>(m_historyWindow.data());
}

void WindowOwner::openHistoryWindow(const DeviceEntry& device)
{
    // One history window, for the device asked for last.
    if (HistoryWindow* open = historyWindow(); open && open->device().deviceId() != device.deviceId()) {
        retire(open);
        m_historyWindow = nullptr;
    }
    if (raiseExisting(m_historyWindow))
        return;
    auto* window = new HistoryWindow(m_client.history, m_client.prompter, device);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_historyWindow = window;
    // A restored version is the device's archive now: the editor shows it (asking first when it
    // holds edits of its own).
    connect(window, &HistoryWindow::restored, this, [this](const DeviceEntry& restored) {
        if (ArchiveWindow* editor = archive(); editor && editor->isVisible()
                                               && editor->archive().device.deviceId() == restored.deviceId())
            browseDevice(restored);
    });
    window->show();
}

void WindowOwner::onUploadFailed(const DeviceEntry& device)
{
    m_client.prompter.show(QStringLiteral(u"设备\"%1\"的档案修改未能上传到服务器,已保存在本机。\n"
                                          u"请在连接正常后重新打开该设备并保存。")
                               .arg(gbk::decode(device.deviceName())),
                           box::kWarning);
}

void WindowOwner::onMainWindowDestroyed()
{
    if (m_switchingAccount) {
        m_switchingAccount = false;
        m_login->show();
    }
}

} // namespace korvane
