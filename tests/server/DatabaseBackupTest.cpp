// The backup command's copy: one consistent snapshot of a database another connection is
// writing to, and never a replaced or half-written file.
#include "admin/DatabaseBackup.h"

#include "DatabaseFixture.h"
#include "TestText.h"
#include "store/Database.h"
#include "store/OrgStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

class Backup : public DatabaseFixture
{
protected:
    QString copyPath() const { return dir.filePath(QStringLiteral("copy.db")); }

    // Records a test failure if the open fails but still returns the null pointer, so callers
    // assert on it themselves.
    std::unique_ptr<Database> openFile(const QString& file)
    {
        QString error;
        auto opened = Database::open(file, &error);
        EXPECT_TRUE(opened) << error.toStdString();
        return opened;
    }

    // The entries of the folder besides the original database and its WAL files.
    QStringList otherFiles() const
    {
        // Hidden is included so dot-files count. Every name starting with server.db is excluded,
        // which covers the database and its companion files.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("server.db")); });
        return names;
    }
};

TEST_F(Backup, CopyTakenDuringAnotherConnectionsWriteHoldsTheCommittedDataOnly)
{
    // The snapshot relies on SQLite files and a second connection to the same file.
    SKIP_ON_POSTGRES();
    ASSERT_TRUE(OrgStore(*db).add(OrgNode{10000, g(u"设备科"), 0, 0}));

    // A second connection, as a running server's, is in the middle of a write.
    const auto writer = openFile(path());
    ASSERT_TRUE(writer);
    OrgStore writerOrg(*writer);
    // The transaction stays open across the backup, so the row for 20000 exists only inside this
    // uncommitted write.
    Transaction write(*writer);
    ASSERT_TRUE(write.active());
    ASSERT_TRUE(writerOrg.add(OrgNode{20000, g(u"未提交"), 0, 0}));

    QString error;
    ASSERT_TRUE(BackUpDatabase(*db, copyPath(), &error)) << error.toStdString();
    // The commit happens after the copy, so the copy must not contain node 20000.
    ASSERT_TRUE(write.commit());

    const auto copy = openFile(copyPath());
    ASSERT_TRUE(copy);
    QSqlQuery check(copy->handle());
    // SQLite's integrity_check returns the single row "ok" for an intact file.
    ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    const auto tree = OrgStore(*copy).tree();
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree.front().node.name, g(u"设备科"));
    EXPECT_EQ(OrgStore(*db).count(), 2); // the original has both
    // The copy must be unreadable by group and others, since it holds the whole database.
    EXPECT_EQ(QFile(copyPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(Backup, RefusesToReplaceAFileAndLeavesNothingBehindOnFailure)
{
    SKIP_ON_POSTGRES();
    ASSERT_TRUE(OrgStore(*db).add(OrgNode{10000, g(u"设备科"), 0, 0}));
    {
        QFile existing(copyPath());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    // One target already exists and one lies in a folder that does not exist. Both must fail with
    // these message fragments.
    const struct
    {
        QString target;
        const char* message;
    } cases[] = {
        {copyPath(), "already exists"},
        {dir.filePath(QStringLiteral("missing/copy.db")), "cannot write in"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(BackUpDatabase(*db, c.target, &error)) << c.target.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
    QFile existing(copyPath());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
    // Only the pre-existing copy.db remains, so neither failure left a temporary or partial file.
    EXPECT_EQ(otherFiles(), QStringList{QStringLiteral("copy.db")});
}

TEST_F(Backup, APostgresDatabaseIsLeftToPostgresTools)
{
    if (!onPostgres())
        GTEST_SKIP() << "a PostgreSQL database only";
    QString error;
    EXPECT_FALSE(BackUpDatabase(*db, copyPath(), &error));
    // The error points to pg_dump instead of attempting a copy, and no file is created.
    EXPECT_TRUE(error.contains(QStringLiteral("pg_dump"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copyPath()));
}

} // namespace
