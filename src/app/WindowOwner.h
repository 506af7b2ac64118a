#pragma once

#include "base/Navigator.h"
#include "ui/browser/MainWindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace korvane {

class ArchiveWindow;
class HistoryWindow;
class Client;
class LoginWindow;
struct FetchedArchive;

// Owns the client's windows and the moves between them: the start, opening the main window
// after a login, switching the account, closing the windows opened after login, and ending the
// program. Windows reach it only through the Navigator interface; each window gets the feature
// objects it shows.
//
// A window is never destroyed while a message box is open: the handler that opened the box may
// run in one of the windows being closed, and it resumes once the box is closed. Closed windows
// are hidden at once and destroyed once no box is open any more.
class WindowOwner : public QObject, public Navigator
{
    Q_OBJECT

public:
    explicit WindowOwner(Client& client, QObject* parent = nullptr);
    ~WindowOwner() override;

    // Runs the start-up, then shows the login window with the remembered credentials and starts
    // the keeper. False when the process is to end at once (a second start, or a credential
    // store that cannot be opened). `launchDirectory` resolves a relative file argument;
    // `desktopDataHome` receives the share action's file-manager entries on Linux desktops
    // (empty: none written).
    bool start(const QStringList& arguments, const QString& launchDirectory = {}, const QString& desktopDataHome = {});

    LoginWindow* login() const { return m_login.get(); }
    MainWindow* main() const { return m_main; }
    ArchiveWindow* archive() const;
    QWidget* accountWindow() const { return m_accountWindow; }
    QWidget* registerWindow() const { return m_registerWindow; }
    QWidget* settingsWindow() const { return m_settingsWindow; }
    QWidget* planWindow() const { return m_planWindow; }
    HistoryWindow* historyWindow() const;
    QWidget* shareWindow() const { return m_shareWindow; }
    QWidget* updateWindow() const { return m_updateWindow; }

    // Navigator
    void showMainWindow() override;
    void switchAccount() override;
    void openRegisterWindow() override;
    void openAccountWindow(bool nicknameMode) override;
    void openServerSettingsWindow() override;
    void browseDevice(const DeviceEntry& device) override;
    void makeLabels(const QList<DeviceEntry>& devices) override;
    void openPlanWindow(const DeviceEntry& device, const QByteArray& deviceText) override;
    void handOffSharedFile() override;
    void exitProgram() override;

    // Ends the program without asking anything (an update is over).
    void endProgram();
    // Opens the update window modally; its closing ends the program.
    void openUpdateWindow();
    void onOfflineChanged(bool offline);

    // What outlives the closing of the user's windows.
    enum class Keep {
        Downloads,         // an update that is downloading keeps its window
        DownloadsAndShare, // the connection was lost: the share window waits for the next login too
    };
    // Destroys, in this order and each only when open: share, register, update, plan,
    // account and main window, but those that `keep` names.
    void closeUserWindows(Keep keep = Keep::Downloads);

private:
    void onConnectionLost();
    // The logged-out look, the windows opened after login closed (but those `keep` names), the
    // login window shown again once the main window is gone.
    void returnToLogin(Keep keep = Keep::Downloads);
    void onMainWindowDestroyed();
    void showArchive(const FetchedArchive& archive);
    void onUploadFailed(const DeviceEntry& device);
    // "历史版本(&H)" of the archive window.
    void openHistoryWindow(const DeviceEntry& device);
    void onLoginWindowClosing();
    // Hides `window` now and destroys it once no message box is open.
    void retire(QWidget* window);

    Client& m_client;
    std::unique_ptr<LoginWindow> m_login;
    QPointer<MainWindow> m_main;
    bool m_switchingAccount = false; // the main window closes for a switch of account
    // Windows opened after login, and the two that are not closed with them.
    QPointer<QWidget> m_shareWindow;
    QPointer<QWidget> m_registerWindow;
    QPointer<QWidget> m_updateWindow;
    QPointer<QWidget> m_planWindow;
    QPointer<QWidget> m_historyWindow;
    QPointer<QWidget> m_accountWindow;
    QPointer<QWidget> m_archiveWindow;
    QPointer<QWidget> m_settingsWindow;
};

} // namespace korvane
