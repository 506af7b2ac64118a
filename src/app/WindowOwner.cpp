#include "app/WindowOwner.h"

#include "accounts/ui/AccountWindow.h"
#include "accounts/ui/LoginWindow.h"
#include "accounts/ui/RegisterWindow.h"
#include "accounts/ui/ServerSettingsWindow.h"
#include "archive/ui/ArchiveWindow.h"
#include "base/ConfigFile.h"
#include "base/Prompter.h"
#include "browser/ui/MainWindow.h"
#include "core/Client.h"
#include "plans/ui/PlanWindow.h"
#include "sharing/ui/ShareWindow.h"
#include "update/ui/UpdateWindow.h"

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
    : QObject(parent), m_client(client), m_login(std::make_unique<LoginWindow>(client, *this))
{
    connect(&m_client, &Client::connectionLost, this, &WindowOwner::onConnectionLost);
    connect(&m_client.deviceFetch, &DeviceFetch::deviceReady, this, &WindowOwner::showArchive);
    // A newer version on the server: the update window, or the end when the user declines.
    connect(&m_client.versionCheck, &VersionCheck::updateRequested, this, &WindowOwner::openUpdateWindow);
    connect(&m_client.versionCheck, &VersionCheck::endRequested, this, &WindowOwner::exitProgram);
}

WindowOwner::~WindowOwner()
{
    for (QWidget* window : {m_shareWindow.data(), m_registerWindow.data(), m_updateWindow.data(), m_planWindow.data(),
                            m_accountWindow.data(), m_archiveWindow.data(), m_settingsWindow.data()})
        delete window;
    if (m_main) {
        disconnect(m_main, nullptr, this, nullptr);
        delete m_main;
    }
    m_login.reset();
}

ArchiveWindow* WindowOwner::archive() const
{
    return qobject_cast<ArchiveWindow*>(m_archiveWindow.data());
}

void WindowOwner::showMainWindow()
{
    m_login->hide();
    if (!m_main) {
        m_main = new MainWindow(m_client, *this);
        connect(m_main, &QObject::destroyed, this, &WindowOwner::onMainWindowDestroyed);
    }
    m_main->show();
}

void WindowOwner::onConnectionLost()
{
    // The password stays in its box: the automatic login after the reconnect needs it.
    if (m_main)
        returnToLogin();
}

void WindowOwner::switchAccount()
{
    returnToLogin();
    // On a shared desktop the next person must not find the previous password in the box.
    m_login->clearPasswordUnlessRemembered();
}

void WindowOwner::returnToLogin()
{
    m_client.records.state.switchingAccount = true;
    m_client.config.write(config::kMainWindow, QByteArray::number(m_login->endpointToken()));
    m_client.account.logOut();
    closeUserWindows();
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

void WindowOwner::closeUserWindows()
{
    for (QWidget* window : {m_shareWindow.data(), m_registerWindow.data(), m_updateWindow.data(), m_planWindow.data(),
                            m_accountWindow.data()})
        retire(window);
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
    closeUserWindows();
    retire(m_archiveWindow);
    m_login->close();
}

void WindowOwner::openRegisterWindow()
{
    if (raiseExisting(m_registerWindow))
        return;
    auto* window = new RegisterWindow(m_client, m_login.get());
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
    auto* window = new ServerSettingsWindow(m_client);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_settingsWindow = window;
    window->show();
}

void WindowOwner::openAccountWindow(bool nicknameMode)
{
    if (raiseExisting(m_accountWindow))
        return;
    m_client.records.state.nicknameMode = nicknameMode;
    auto* window = new AccountWindow(m_client, m_main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    m_accountWindow = window;
    window->show();
}

void WindowOwner::browseDevice(int itemValue)
{
    m_client.deviceFetch.fetchDevice(itemValue, false);
}

void WindowOwner::makeLabels()
{
    m_client.labels.start();
}

void WindowOwner::openPlanWindow()
{
    // An open editor keeps its device; the new plan target waits for the next opening.
    if (raiseExisting(m_planWindow))
        return;
    auto* window = new PlanWindow(m_client);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_planWindow = window;
    window->show();
}

void WindowOwner::openUpdateWindow()
{
    if (m_updateWindow)
        return;
    auto* window = new UpdateWindow(m_client);
    window->setWindowModality(Qt::ApplicationModal);
    m_updateWindow = window;
    // Whatever ended the update (done, "更错", or closed by the user), the client ends with it.
    connect(window, &UpdateWindow::closed, this, &WindowOwner::exitProgram);
    window->show();
}

void WindowOwner::handOffSharedFile()
{
    // One share window: a new hand-off reuses an open one, which keeps its identifier, message
    // and user list until the next replies.
    if (!m_shareWindow) {
        auto* window = new ShareWindow(m_client);
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_shareWindow = window;
    }
    raiseExisting(m_shareWindow);
    m_client.share.takeHandedFile();
}

void WindowOwner::showArchive()
{
    // One editor for the client: a device opened while it is open refills it.
    ArchiveWindow* window = archive();
    if (!window) {
        window = new ArchiveWindow(m_client);
        m_archiveWindow = window;
    }
    window->showDevice();
    if (m_client.records.transfer.labelMode) {
        // The label is made from the archive as the editor holds it; the editor stays hidden.
        window->hide();
        m_client.labels.makeDeviceLabel(window->recordGrid());
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowOwner::onMainWindowDestroyed()
{
    ClientState& state = m_client.records.state;
    if (state.switchingAccount) {
        state.switchingAccount = false;
        m_login->show();
    }
}

} // namespace korvane
