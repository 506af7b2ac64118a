#pragma once

#include "accounts/OfflineLogin.h"
#include "browser/OfflineLists.h"
#include "offline/SavedBrowsing.h"

#include <QDateTime>
#include <QObject>

#include <memory>

namespace korvane {

class AccountSession;
class OrgBrowser;
class RunDirectory;
class Session;

// The read-only offline mode. At every online login it writes the user's password verifier and
// unlocks the user's saved files; the tree and every device list the server then sends are kept,
// sealed for that user. When the server cannot be reached, a login with the same password opens
// the main window offline with what was kept; the archives in the cache open read-only. When
// the connection keeper reaches the server again, the automatic login ends the offline mode.
class OfflineMode : public QObject, public OfflineLogin, public OfflineLists
{
    Q_OBJECT

public:
    OfflineMode(Session& session, AccountSession& account, OrgBrowser& browser, const RunDirectory& run,
                QObject* parent = nullptr);
    ~OfflineMode() override;

    // OfflineLogin
    Result logInOffline(const QByteArray& userName, const QByteArray& password) override;
    // OfflineLists
    std::optional<QByteArray> savedTree() override;
    std::optional<QByteArray> savedList(int node) override;

    // When what is shown offline was received: the list shown last, else the tree.
    QDateTime shownDataTime() const { return m_shownAt; }

    // The folder of `userName`'s files.
    static QString UserFolder(const RunDirectory& run, QByteArrayView userName);

signals:
    void shownDataTimeChanged(const QDateTime& receivedAt);

private:
    void onOnlineLogin();
    void onTreeReply(const QByteArray& payload);
    void onListReply(int node, const QByteArray& payload);

    Session& m_session;
    const RunDirectory& m_run;
    std::unique_ptr<offline::SavedBrowsing> m_saved; // the user's, once unlocked
    offline::SavedProfile m_profile;
    QDateTime m_shownAt;
};

} // namespace korvane
