// What the offline mode keeps of a user: the password verifier and the tree and lists sealed
// with a key from the password. Another password, another user's folder, another node's file
// or a damaged file opens nothing, and none of them crashes.
#include "offline/PasswordVerifier.h"
#include "offline/SavedBrowsing.h"

#include "TestText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane::offline;

namespace {

class OfflineStoreTest : public ::testing::Test
{
protected:
    QString folder(const char* user) const { return dir.filePath(QString::fromLatin1(user)); }

    // The first user's tree and the list of node 10001, saved after an online login.
    SavedBrowsing saveFirstUser()
    {
        SavedBrowsing saved(folder("a"), "a");
        EXPECT_TRUE(saved.unlockForWriting("korvane1"));
        EXPECT_TRUE(saved.writeProfile({g(u"管理员"), 999999, "tree-text", QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC)}));
        EXPECT_TRUE(saved.writeList(10001, {"list-text", QDateTime(QDate(2026, 12, 2), QTime(9, 0), Qt::UTC)}));
        return saved;
    }

    QTemporaryDir dir;
};

TEST_F(OfflineStoreTest, TheVerifierTellsTheSamePasswordFromAnotherAndKeepsNoPassword)
{
    const QString path = dir.filePath(QStringLiteral("verifier"));
    EXPECT_EQ(PasswordVerifier::check(path, "korvane1"), PasswordVerifier::Check::Missing);
    ASSERT_TRUE(PasswordVerifier::write(path, "korvane1"));
    EXPECT_EQ(PasswordVerifier::check(path, "korvane1"), PasswordVerifier::Check::Matches);
    EXPECT_EQ(PasswordVerifier::check(path, "korvane2"), PasswordVerifier::Check::Differs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_FALSE(stored.contains("korvane1"));
    file.close();

    for (const QByteArray& damaged : {QByteArray(), QByteArray("$argon2id$v=19$"), QByteArray(200, 'x')}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        EXPECT_EQ(PasswordVerifier::check(path, "korvane1"), PasswordVerifier::Check::Unreadable) << damaged.size();
    }
}

TEST_F(OfflineStoreTest, TheSamePasswordReadsWhatWasSavedAndKeepsItAtTheNextLogin)
{
    saveFirstUser();
    SavedBrowsing offline(folder("a"), "a");
    const std::optional<SavedProfile> profile = offline.unlockForReading("korvane1");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->nickname, g(u"管理员"));
    EXPECT_EQ(profile->level, 999999);
    EXPECT_EQ(profile->tree, "tree-text");
    EXPECT_EQ(profile->treeAt, QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
    ASSERT_TRUE(offline.readList(10001));
    EXPECT_EQ(offline.readList(10001)->payload, "list-text");
    EXPECT_FALSE(offline.readList(10002));

    // The next online login with the same password keeps the lists saved before.
    SavedBrowsing again(folder("a"), "a");
    ASSERT_TRUE(again.unlockForWriting("korvane1"));
    EXPECT_TRUE(again.readList(10001));
}

TEST_F(OfflineStoreTest, AnotherPasswordOrAnotherUsersFolderOpensNothing)
{
    saveFirstUser();
    SavedBrowsing wrongPassword(folder("a"), "a");
    EXPECT_FALSE(wrongPassword.unlockForReading("korvane2"));
    EXPECT_FALSE(wrongPassword.readList(10001));

    // The first user's files copied into a second user's folder, opened with the first user's
    // password: the owner is sealed in, so they do not open.
    QDir().mkpath(folder("b"));
    for (const QString& name : {QStringLiteral("profile"), QStringLiteral("list-10001")})
        ASSERT_TRUE(QFile::copy(folder("a") + u'/' + name, folder("b") + u'/' + name));
    SavedBrowsing copied(folder("b"), "b");
    EXPECT_FALSE(copied.unlockForReading("korvane1"));

    // A list file moved to another node's name does not open as that node's list.
    ASSERT_TRUE(QFile::copy(folder("a") + QStringLiteral("/list-10001"), folder("a") + QStringLiteral("/list-10002")));
    SavedBrowsing moved(folder("a"), "a");
    ASSERT_TRUE(moved.unlockForReading("korvane1"));
    EXPECT_FALSE(moved.readList(10002));

    // After a password changed elsewhere, the next online login starts afresh: the old lists go.
    SavedBrowsing changed(folder("a"), "a");
    ASSERT_TRUE(changed.unlockForWriting("newpass1"));
    EXPECT_FALSE(changed.readList(10001));
    EXPECT_FALSE(QFile::exists(folder("a") + QStringLiteral("/list-10001")));
}

TEST_F(OfflineStoreTest, DamagedFilesAreIgnored)
{
    saveFirstUser();
    const QString list = folder("a") + QStringLiteral("/list-10001");
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QByteArray flipped = whole;
    flipped[flipped.size() - 5] = char(flipped[flipped.size() - 5] ^ 1);
    const QList<QByteArray> damaged = {QByteArray(), whole.left(20), whole.left(whole.size() - 1), flipped,
                                       QByteArray(4096, 'K')};
    for (const QByteArray& content : damaged) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        SavedBrowsing saved(folder("a"), "a");
        ASSERT_TRUE(saved.unlockForReading("korvane1"));
        EXPECT_FALSE(saved.readList(10001)) << content.size();
    }
    ASSERT_TRUE(QFile::resize(folder("a") + QStringLiteral("/profile"), 30));
    SavedBrowsing saved(folder("a"), "a");
    EXPECT_FALSE(saved.unlockForReading("korvane1"));
}

} // namespace
