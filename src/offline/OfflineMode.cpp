/*
 * Lets a user browse saved data without the server. While online it saves the tree and list
 * replies under a folder named from a hash of the user name and guarded by a password verifier. An
 * offline login checks that verifier and then serves the saved tree and lists. m_saved is the open
 * store, set only by a successful online setup or offline login, and each served item reports its
 * time through shownDataTimeChanged.
 */
#include "offline/OfflineMode.h"

#include "accounts/AccountSession.h"
#include "base/RunDirectory.h"
#include "base/Session.h"
#include "browser/OrgBrowser.h"
#include "offline/OfflineKey.h"
#include "offline/OfflineLog.h"
#include "offline/PasswordVerifier.h"

#include <QDir>

namespace korvane {

OfflineMode::OfflineMode(Session& session, AccountSession& account, OrgBrowser& browser, const RunDirectory& run,
                         QObject* parent)
    : QObject(parent), m_session(session), m_run(run)
{
    // Registering itself with the account session and the browser lets them ask it for the offline
    // login and the saved lists.
    account.setOfflineLogin(this);
    browser.setOfflineLists(this);
    connect(&account, &AccountSession::loggedIn, this, &OfflineMode::onOnlineLogin);
    // A logout (a switch of account, a login the server refused) ends the offline session too.
    connect(&account, &AccountSession::loggedOut, this, [this] { m_session.endOffline(); });
    connect(&browser, &OrgBrowser::treeReplyArrived, this, &OfflineMode::onTreeReply);
    connect(&browser, &OrgBrowser::listReplyArrived, this, &OfflineMode::onListReply);
}

OfflineMode::~OfflineMode() = default;

QString OfflineMode::UserFolder(const RunDirectory& run, QByteArrayView userName)
{
    // The user name never appears in the path, only its hashed hex name under the run directory's
    // offline folder.
    return run.offlineDir() + u'/' + QString::fromLatin1(offline::UserFolderName(userName));
}

OfflineLogin::Result OfflineMode::logInOffline(const QByteArray& userName, const QByteArray& password)
{
    const QString folder = UserFolder(m_run, userName);
    // Only a matching verifier opens the store; a missing or unreadable one is reported as nothing
    // saved, and a wrong one as a wrong password.
    switch (offline::PasswordVerifier::check(folder + QStringLiteral("/verifier"), password)) {
    case offline::PasswordVerifier::Check::Matches:
        break;
    case offline::PasswordVerifier::Check::Differs:
        return Result::WrongPassword;
    case offline::PasswordVerifier::Check::Missing:
    case offline::PasswordVerifier::Check::Unreadable:
        return Result::NothingSaved;
    }
    auto saved = std::make_unique<offline::SavedBrowsing>(folder, offline::UserFolderName(userName));
    std::optional<offline::SavedProfile> profile = saved->unlockForReading(password);
    if (!profile) {
        // The password is right but nothing saved opens: log in with nothing to show.
        qCWarning(lcOffline) << "no saved profile opens for an offline login; the tree stays empty";
        profile = offline::SavedProfile{};
        profile->nickname = userName;
    }
    // m_saved is replaced only after the password has matched, so a failed offline login leaves
    // the current store untouched.
    m_saved = std::move(saved);
    m_profile = *profile;
    m_shownAt = m_profile.treeAt;
    qCInfo(lcOffline) << "offline login; the saved tree is of" << m_profile.treeAt;
    m_session.beginOffline(m_profile.nickname, m_profile.level);
    emit shownDataTimeChanged(m_shownAt);
    return Result::LoggedIn;
}

std::optional<QByteArray> OfflineMode::savedTree()
{
    // Nothing is served while online or when no tree was saved, and the shown time changes only
    // when the tree is returned.
    if (!m_session.offline() || m_profile.tree.isEmpty())
        return std::nullopt;
    m_shownAt = m_profile.treeAt;
    emit shownDataTimeChanged(m_shownAt);
    return m_profile.tree;
}

std::optional<QByteArray> OfflineMode::savedList(int node)
{
    if (!m_session.offline() || !m_saved)
        return std::nullopt;
    std::optional<offline::SavedList> list = m_saved->readList(node);
    if (!list)
        return std::nullopt;
    m_shownAt = list->receivedAt;
    emit shownDataTimeChanged(m_shownAt);
    return list->payload;
}

void OfflineMode::onOnlineLogin()
{
    // Back online: what is shown from now on comes from the server.
    m_session.endOffline();
    const CurrentUser& user = m_session.user();
    const QString folder = UserFolder(m_run, user.userName);
    auto saved = std::make_unique<offline::SavedBrowsing>(folder, offline::UserFolderName(user.userName));
    // Each online login rewrites the verifier with the current password, so a later offline login
    // needs that password. Any failing step leaves m_saved empty, which stops the reply handlers
    // from saving.
    if (!QDir().mkpath(folder) || !offline::PasswordVerifier::write(folder + QStringLiteral("/verifier"), user.password)
        || !saved->unlockForWriting(user.password)) {
        qCWarning(lcOffline) << "cannot keep this user's lists for offline use in" << folder;
        m_saved.reset();
        return;
    }
    m_saved = std::move(saved);
    // The tree and time of an earlier profile are kept; only the nickname and level are refreshed
    // from the logged-in user.
    m_profile = m_saved->readProfile().value_or(offline::SavedProfile{});
    m_profile.nickname = user.nickname;
    m_profile.level = user.permissionLevel;
    m_saved->writeProfile(m_profile);
}

void OfflineMode::onTreeReply(const QByteArray& payload)
{
    // Replies are saved only while online with an open store, so data served from the saved files
    // is never written back.
    if (!m_saved || m_session.offline())
        return;
    m_profile.tree = payload;
    m_profile.treeAt = QDateTime::currentDateTimeUtc();
    m_profile.nickname = m_session.user().nickname;
    m_profile.level = m_session.user().permissionLevel;
    if (!m_saved->writeProfile(m_profile))
        qCWarning(lcOffline) << "cannot save the tree for offline use";
}

void OfflineMode::onListReply(int node, const QByteArray& payload)
{
    if (!m_saved || m_session.offline())
        return;
    // Each list is stored with its arrival time in UTC, which savedList later reports as the shown
    // time.
    if (!m_saved->writeList(node, {payload, QDateTime::currentDateTimeUtc()}))
        qCWarning(lcOffline) << "cannot save the list of node" << node << "for offline use";
}

} // namespace korvane
