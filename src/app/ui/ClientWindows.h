#pragma once

#include "browser/ui/MainWindow.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace korvane {

class Client;
class LoginWindow;

// Owns the client's windows and the moves between them: opening the main window after a login,
// switching the account, closing the windows opened after login, and ending the program.
class ClientWindows : public QObject
{
    Q_OBJECT

public:
    explicit ClientWindows(Client& client, QObject* parent = nullptr);
    ~ClientWindows() override;

    Client& client() { return m_client; }
    LoginWindow* login() const { return m_login.get(); }
    MainWindow* main() const { return m_main; }

    // Windows opened after login, and the two that are not closed with them. Each feature
    // stores its window here when it opens it.
    QPointer<QWidget> shareWindow;
    QPointer<QWidget> registerWindow;
    QPointer<QWidget> updateWindow;
    QPointer<QWidget> planWindow;
    QPointer<QWidget> accountWindow;
    QPointer<QWidget> archiveWindow;
    QPointer<QWidget> settingsWindow;

    // Filled by the features that own these windows.
    std::function<void(bool nicknameMode)> openAccountWindow;
    std::function<void()> openRegisterWindow;
    std::function<void()> openServerSettingsWindow;
    // Hands the stored file to the share hand-off of the running window.
    std::function<void()> signalHandOff;
    // The device list's actions: open a device (its item value), labels for the label queue,
    // the plan editor for the plan target.
    std::function<void(int itemValue)> browseDevice;
    std::function<void()> makeLabels;
    std::function<void()> openPlanWindow;
    // Draws and saves the label of the device opened last in label mode, then goes on with
    // the label queue.
    std::function<void()> makeDeviceLabel;

    // A successful login: the login window hides and the main window opens.
    void showMainWindow();
    // Back to the login window: logged-out look, windows opened after login closed.
    void switchAccount();
    // Destroys, in this order and each only when open: share, register, update, plan,
    // account and main window.
    void closeUserWindows();
    // Ends the program: the windows opened after login, the archive window and the login window.
    void exitProgram();
    // The user's permission picture and name in the main window.
    void showPermission();

private:
    void onMainWindowDestroyed();
    void showRegisterWindow();
    void showServerSettingsWindow();
    void showAccountWindow(bool nicknameMode);
    void showArchive();

    Client& m_client;
    std::unique_ptr<LoginWindow> m_login;
    QPointer<MainWindow> m_main;
};

} // namespace korvane
