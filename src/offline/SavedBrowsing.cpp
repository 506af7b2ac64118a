/*
 * Keeps one user's saved profile and device lists as sealed files in the user's folder. An unlock
 * derives the seal key from the password and the salt found in the profile's header, and reads and
 * writes work only while that key is set. Each file is sealed under a role naming what it holds,
 * so a list file cannot be read as another node's list. Writing a list also trims the folder's
 * lists to the count and byte budgets.
 */
#include "offline/SavedBrowsing.h"

#include "offline/OfflineKey.h"
#include "offline/OfflineLog.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace korvane::offline {
namespace {

constexpr char kListPrefix[] = "list-";

QByteArray ListRole(int node)
{
    return "list " + QByteArray::number(node);
}

} // namespace

SavedBrowsing::SavedBrowsing(QString folder, QByteArray owner) : m_folder(std::move(folder))
{
    m_seal.owner = std::move(owner);
}

QString SavedBrowsing::profilePath() const
{
    return m_folder + QStringLiteral("/profile");
}

QString SavedBrowsing::listPath(int node) const
{
    return m_folder + u'/' + QLatin1String(kListPrefix) + QString::number(node);
}

bool SavedBrowsing::unlockForWriting(QByteArrayView password)
{
    // The key is cleared first, so a failed unlock leaves unlocked() false.
    m_seal.key.clear();
    const QByteArray salt = SealedSalt(profilePath());
    if (!salt.isEmpty()) {
        m_seal.salt = salt;
        m_seal.key = DeriveKey(password, salt);
        // A failed derive or a profile that does not read falls through to the fresh start below.
        if (!m_seal.key.isEmpty() && readProfile())
            return true;
    }
    // Lists sealed with the old salt could never open with the new one, so they are removed. The
    // profile file stays until the next writeProfile replaces it.
    removeLists();
    m_seal.salt = RandomBytes(kSaltSize);
    m_seal.key = DeriveKey(password, m_seal.salt);
    return !m_seal.key.isEmpty();
}

std::optional<SavedProfile> SavedBrowsing::unlockForReading(QByteArrayView password)
{
    m_seal.key.clear();
    m_seal.salt = SealedSalt(profilePath());
    if (m_seal.salt.isEmpty())
        return std::nullopt;
    m_seal.key = DeriveKey(password, m_seal.salt);
    std::optional<SavedProfile> profile = readProfile();
    // The key is dropped on a wrong password, so the object stays locked and later reads return
    // nothing.
    if (!profile)
        m_seal.key.clear();
    return profile;
}

bool SavedBrowsing::writeProfile(const SavedProfile& profile)
{
    if (!unlocked() || !QDir().mkpath(m_folder))
        return false;
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << profile.nickname << qint32(profile.level) << profile.tree << profile.treeAt;
    return WriteSealed(profilePath(), m_seal, "profile", content);
}

std::optional<SavedProfile> SavedBrowsing::readProfile() const
{
    if (!unlocked())
        return std::nullopt;
    const std::optional<QByteArray> content = ReadSealed(profilePath(), m_seal, "profile");
    if (!content)
        return std::nullopt;
    QDataStream in(*content);
    in.setVersion(QDataStream::Qt_6_0);
    SavedProfile profile;
    qint32 level = 0;
    in >> profile.nickname >> level >> profile.tree >> profile.treeAt;
    // The atEnd check rejects trailing bytes, so content holding more than these four fields is
    // refused too.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        qCWarning(lcOffline) << "ignored a saved profile that does not read:" << profilePath();
        return std::nullopt;
    }
    profile.level = level;
    return profile;
}

bool SavedBrowsing::writeList(int node, const SavedList& list)
{
    if (!unlocked() || node <= 0 || !QDir().mkpath(m_folder))
        return false;
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << qint32(node) << list.payload << list.receivedAt;
    const bool written = WriteSealed(listPath(node), m_seal, ListRole(node), content);
    // Trimming runs after every list write, whether or not the write succeeded.
    trimLists();
    return written;
}

std::optional<SavedList> SavedBrowsing::readList(int node) const
{
    if (!unlocked() || node <= 0)
        return std::nullopt;
    const std::optional<QByteArray> content = ReadSealed(listPath(node), m_seal, ListRole(node));
    if (!content)
        return std::nullopt;
    QDataStream in(*content);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 savedNode = 0;
    SavedList list;
    in >> savedNode >> list.payload >> list.receivedAt;
    // Besides the role check, the node stored inside the content must equal the node asked for.
    if (in.status() != QDataStream::Ok || !in.atEnd() || savedNode != node) {
        qCWarning(lcOffline) << "ignored a saved list that does not read:" << listPath(node);
        return std::nullopt;
    }
    return list;
}

void SavedBrowsing::removeLists()
{
    QDir dir(m_folder);
    for (const QString& name : dir.entryList({QLatin1String(kListPrefix) + u'*'}, QDir::Files))
        dir.remove(name);
}

void SavedBrowsing::trimLists()
{
    QFileInfoList lists =
        QDir(m_folder).entryInfoList({QLatin1String(kListPrefix) + u'*'}, QDir::Files, QDir::Time); // newest first
    qint64 bytes = 0;
    for (qsizetype i = 0; i < lists.size(); ++i) {
        bytes += lists[i].size();
        // bytes counts every file, kept or removed, so once the total passes the budget every
        // older file goes too. Example: newest files of 200 MB, 50 MB and 10 MB give totals of
        // 200, 250 and 260 MB, so the third is removed along with all after it. The 501st newest
        // file goes whatever its size.
        if (i >= kMaxLists || bytes > kMaxListBytes)
            QFile::remove(lists[i].filePath());
    }
}

} // namespace korvane::offline
