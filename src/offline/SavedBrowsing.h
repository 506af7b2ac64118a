#pragma once

#include "offline/SealedFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace korvane::offline {

// What an offline login shows of the user: the nickname and level of the last online login and
// the last organization tree received ("树名" payload).
struct SavedProfile
{
    QByteArray nickname;
    int level = 0;
    QByteArray tree;
    QDateTime treeAt; // when the tree was received (UTC)
};

// The last device list ("设名" payload) received for one node.
struct SavedList
{
    QByteArray payload;
    QDateTime receivedAt; // UTC
};

// One user's saved tree and lists in the user's folder, each in a file sealed with a key derived
// from the user's password: "profile" and "list-NODE". Every file of the folder is sealed with
// the same salt. The lists kept stay within a budget (the oldest go first).
class SavedBrowsing
{
public:
    static constexpr int kMaxLists = 500;
    static constexpr qint64 kMaxListBytes = 256ll * 1024 * 1024;

    // `folder`: the user's folder (made when something is written); `owner`: its name.
    SavedBrowsing(QString folder, QByteArray owner);

    // After an online login: the key for writing. A saved profile that this password opens
    // keeps its salt, so the lists saved before stay readable; otherwise (a first login here, a
    // password changed elsewhere, damaged files) a new salt, and the old lists are removed.
    bool unlockForWriting(QByteArrayView password);
    // For an offline login: the saved profile, when this password opens it.
    std::optional<SavedProfile> unlockForReading(QByteArrayView password);
    bool unlocked() const { return !m_seal.key.isEmpty(); }

    bool writeProfile(const SavedProfile& profile);
    std::optional<SavedProfile> readProfile() const;
    bool writeList(int node, const SavedList& list);
    std::optional<SavedList> readList(int node) const;

    const QString& folder() const { return m_folder; }

private:
    QString profilePath() const;
    QString listPath(int node) const;
    void removeLists();
    void trimLists();

    QString m_folder;
    Seal m_seal;
};

} // namespace korvane::offline
