#include "app/ui/ClientWindows.h"

#include "accounts/ui/AccountWindow.h"
#include "archive/ui/ArchiveWindow.h"
#include "accounts/ui/LoginWindow.h"
#include "accounts/ui/RegisterWindow.h"
#include "accounts/ui/ServerSettingsWindow.h"
#include "app/Client.h"
#include "app/ConfigFile.h"
#include "browser/ui/DeviceListModel.h"
#include "browser/ui/DeviceListPane.h"
#include "browser/ui/MainWindow.h"
#include "browser/ui/OrgTreePane.h"
#include "net/MessageCodes.h"
#include "text/PayloadText.h"
#include "text/Gbk.h"

namespace korvane {

ClientWindows::ClientWindows(Client& client, QObject* parent)
    : QObject(parent), m_client(client), m_login(std::make_unique<LoginWindow>(client, *this))
{
    m_client.mainWindowOpen = [this] { return !m_main.isNull(); };
    m_client.switchAccount = [this] { switchAccount(); };
    openRegisterWindow = [this] { showRegisterWindow(); };
    openServerSettingsWindow = [this] { showServerSettingsWindow(); };
    openAccountWindow = [this](bool nicknameMode) { showAccountWindow(nicknameMode); };

    // Opening devices from the list, and the list's part in it.
    browseDevice = [this](int itemValue) { m_client.deviceFetch.fetchDevice(itemValue, false); };
    makeLabels = [this] { m_client.deviceFetch.fetchDevice(0, true); };
    m_client.deviceFetch.itemValueOfRow = [this](int row) {
        if (!m_main)
            return 0;
        const DeviceListModel* model = m_main->listPane()->model();
        return row >= 0 && row < model->rowCount() ? model->itemValue(row) : 0;
    };
    m_client.deviceFetch.setListEnabled = [this](bool enabled) {
        if (m_main)
            m_main->listPane()->setEnabled(enabled);
    };
    m_client.deviceFetch.showDevice = [this] { showArchive(); };
    // A newer version on the server ends the client once the user has answered (and the
    // update window, when there is one, has closed).
    m_client.versionCheck.endProgram = [this] { exitProgram(); };
    // "设取" commits the editor's boxes; dropped while the editor is closed.
    m_client.dispatcher.on(code::kArchiveTaken, [this](const Message&) {
        if (auto* archive = qobject_cast<ArchiveWindow*>(archiveWindow.data()); archive && archive->isVisible())
            archive->onArchiveTaken();
    });

    // The tree reply is dropped while the main window is closed; the index reply replaces the
    // index in any case and the list when the window is open.
    m_client.dispatcher.on(code::kTreeNames, [this](const Message& m) {
        if (m_main)
            m_main->treePane()->applyTreeReply(PayloadText(m.payload));
    });
    m_client.dispatcher.on(code::kNodeIndex, [this](const Message& m) {
        if (m_main)
            m_main->listPane()->clearView();
        m_client.records.deviceIndex = DeviceIndex::FromReply(m.payload);
        if (m_main)
            m_main->listPane()->applyIndexReply();
    });
}

ClientWindows::~ClientWindows()
{
    m_client.mainWindowOpen = nullptr;
    m_client.switchAccount = nullptr;
    m_client.deviceFetch.itemValueOfRow = nullptr;
    m_client.deviceFetch.setListEnabled = nullptr;
    m_client.deviceFetch.showDevice = nullptr;
    m_client.versionCheck.endProgram = nullptr;
    m_client.dispatcher.on(code::kTreeNames, nullptr);
    m_client.dispatcher.on(code::kArchiveTaken, nullptr);
    m_client.dispatcher.on(code::kNodeIndex, nullptr);
    for (QWidget* window : {shareWindow.data(), registerWindow.data(), updateWindow.data(), planWindow.data(),
                            accountWindow.data(), archiveWindow.data(), settingsWindow.data()})
        delete window;
    if (m_main) {
        disconnect(m_main, nullptr, this, nullptr);
        delete m_main;
    }
    m_login.reset();
}

void ClientWindows::showMainWindow()
{
    m_login->hide();
    if (!m_main) {
        m_main = new MainWindow(m_client, *this);
        connect(m_main, &QObject::destroyed, this, &ClientWindows::onMainWindowDestroyed);
    }
    m_main->show();
}

void ClientWindows::switchAccount()
{
    m_client.records.state.switchingAccount = true;
    m_client.config.write(config::kMainWindow, QByteArray::number(m_login->endpointToken()));
    m_login->showLoginState(gbk::encode(u"假")); // the logged-out look
    closeUserWindows();
}

void ClientWindows::closeUserWindows()
{
    // Deleted later: the request may come from a handler of one of these windows.
    for (QWidget* window : {shareWindow.data(), registerWindow.data(), updateWindow.data(), planWindow.data(),
                            accountWindow.data()}) {
        if (window) {
            window->hide();
            window->deleteLater();
        }
    }
    if (m_main) {
        // Forgotten at once, so that a new login opens a new main window even before this one
        // is gone; its destruction still returns to the login window after a switch.
        MainWindow* closing = m_main;
        m_main = nullptr;
        closing->prepareForDestruction();
        closing->hide();
        closing->deleteLater();
    }
}

void ClientWindows::exitProgram()
{
    closeUserWindows();
    if (archiveWindow) {
        archiveWindow->hide();
        archiveWindow->deleteLater();
    }
    m_login->close();
}

void ClientWindows::showPermission()
{
    if (m_main)
        m_main->showPermission();
}

// The account windows close themselves and are deleted on close; a second request while one
// is open brings that one to the front.
namespace {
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

void ClientWindows::showRegisterWindow()
{
    if (raiseExisting(registerWindow))
        return;
    auto* window = new RegisterWindow(m_client, m_login.get());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    connect(window, &RegisterWindow::registered, m_login.get(), &LoginWindow::takeRegisteredUser);
    registerWindow = window;
    window->show();
}

void ClientWindows::showServerSettingsWindow()
{
    if (raiseExisting(settingsWindow))
        return;
    auto* window = new ServerSettingsWindow(m_client);
    window->setAttribute(Qt::WA_DeleteOnClose);
    settingsWindow = window;
    window->show();
}

void ClientWindows::showAccountWindow(bool nicknameMode)
{
    if (raiseExisting(accountWindow))
        return;
    m_client.records.state.nicknameMode = nicknameMode;
    auto* window = new AccountWindow(m_client, m_main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    accountWindow = window;
    window->show();
}

void ClientWindows::showArchive()
{
    // One editor for the client: a device opened while it is open refills it.
    auto* archive = qobject_cast<ArchiveWindow*>(archiveWindow.data());
    if (!archive) {
        archive = new ArchiveWindow(m_client);
        archive->administratorPictureShown = [this] { return m_main && m_main->administratorPictureShown(); };
        archiveWindow = archive;
    }
    archive->showDevice();
    if (m_client.records.transfer.labelMode) {
        archive->hide();
        if (makeDeviceLabel)
            makeDeviceLabel();
        return;
    }
    archive->show();
    archive->raise();
    archive->activateWindow();
}

void ClientWindows::onMainWindowDestroyed()
{
    ClientState& state = m_client.records.state;
    if (state.switchingAccount) {
        state.switchingAccount = false;
        m_login->show();
    }
}

} // namespace korvane
