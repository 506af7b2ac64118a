/*
 * Checks CredentialStore, which keeps one sealed login record in a file opened with a password.
 * createBlank writes an empty store, open reports Opened, Recovered or Failed, and write seals a
 * record that a later open returns. A damaged file, or one sealed with another password, opens as
 * Recovered with an empty record and is written again, so the next open succeeds. A missing file
 * fails instead.
 */
#include "accounts/CredentialStore.h"

#include "TestText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::CredentialRecord;
using korvane::CredentialStore;
using Result = korvane::CredentialStore::OpenResult;

namespace {

class CredentialStoreTest : public testing::Test
{
protected:
    // The file is not created here; tests make it with createBlank or leave it missing.
    void SetUp() override { path = dir.filePath(QStringLiteral("user.mdb")); }
    QByteArray raw() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(CredentialStoreTest, BlankStoreOpensEmptyAndKeepsWhatIsWritten)
{
    ASSERT_TRUE(CredentialStore::createBlank(path, "_93"));
    // A blank store starts with this fixed tag.
    EXPECT_TRUE(raw().startsWith("WCDB"));
    CredentialStore store;
    ASSERT_EQ(store.open(path, "_93"), Result::Opened);
    // A blank store holds a default-constructed record.
    EXPECT_EQ(store.record(), CredentialRecord{});

    const CredentialRecord record{g(u"张三丰"), g(u"请输入密码"), false, true};
    ASSERT_TRUE(store.write(record));
    // After writing, the user name's bytes appear nowhere in the file.
    EXPECT_FALSE(raw().contains(g(u"张三丰"))); // sealed, not plain
    CredentialStore again;
    ASSERT_EQ(again.open(path, "_93"), Result::Opened);
    // A separate object reading the same file gets the record back field for field.
    EXPECT_EQ(again.record(), record);
}

TEST_F(CredentialStoreTest, DamagedOrForeignStoreStartsBlankAndIsWrittenAnew)
{
    ASSERT_TRUE(CredentialStore::createBlank(path, "_93"));
    {
        CredentialStore store;
        ASSERT_EQ(store.open(path, "_93"), Result::Opened);
        store.write({"someone", "pw", true, true});
    }
    const QByteArray good = raw();
    // One bit of the sealed text flipped (setting a byte to a fixed value would leave the store
    // whole whenever the random nonce put that value there already).
    QByteArray flipped = good;
    flipped[flipped.size() - 5] = char(flipped[flipped.size() - 5] ^ 0x01);
    // An empty file, the tag alone, text that is no store, the good store less its last byte, and
    // the store with one flipped bit.
    const QList<QByteArray> broken = {QByteArray(), "WCDB", "not a store at all", good.left(good.size() - 1), flipped};
    for (const QByteArray& content : broken) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        CredentialStore store;
        // Each broken content opens as Recovered with an empty record; the file is rewritten, so
        // the next object gets Opened.
        EXPECT_EQ(store.open(path, "_93"), Result::Recovered);
        EXPECT_EQ(store.record(), CredentialRecord{});
        CredentialStore reopened;
        EXPECT_EQ(reopened.open(path, "_93"), Result::Opened);
    }
    // Sealed with another password: foreign.
    ASSERT_TRUE(CredentialStore::createBlank(path, "other"));
    CredentialStore store;
    // A well-formed store sealed with another password is handled like a damaged one.
    EXPECT_EQ(store.open(path, "_93"), Result::Recovered);
}

TEST_F(CredentialStoreTest, MissingOrUnwritableStoreFails)
{
    CredentialStore store;
    // A missing file fails instead of being recovered, unlike a damaged one.
    EXPECT_EQ(store.open(path, "_93"), Result::Failed);
    EXPECT_FALSE(CredentialStore::createBlank(dir.filePath(QStringLiteral("no/such/user.mdb")), "_93"));
}

} // namespace
