// Archive versions: every save kept (unchanged saves not), compressed, restorable with the index
// fields, readable after an upgrade, and thinned out by the retention rule on a fixed clock.
#include "store/ArchiveHistory.h"

#include "DatabaseFixture.h"
#include "TestText.h"
#include "handlers/HistoryPruner.h"
#include "store/Database.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "store/Schema.h"
#include "store/VersionRetention.h"
#include "text/DigestText.h"
#include "wire/ArchiveText.h"

#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

QDateTime utc(const char* text)
{
    // Parses ISO 8601 text and converts it to UTC, so texts with different offsets compare as the
    // same instant. Text that cannot be parsed gives an invalid QDateTime.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// An archive of the standard layout whose person responsible is `person`, with `components`
// component rows.
QByteArray archiveText(const char16_t* person, int components = 1)
{
    korvane::ArchiveContent content = korvane::StandardArchive(g(u"锅炉"), "SB-1");
    content.recordValues.resize(content.recordNames.size());
    // The same arguments always give byte-identical text. The tests rely on this both to make an
    // unchanged save and to compare stored or restored content against a freshly built copy.
    content.recordValues[13] = g(person);
    for (int i = 1; i <= components; ++i)
        content.components.rows.append({QByteArray::number(i), g(u"水泵"), "IS80", "1", "", ""});
    return korvane::WriteArchiveText(content);
}

class ArchiveHistoryTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseFixture::SetUp());
        // Node 10001 is a child of 10000, and addDevice files every device under it.
        OrgStore org(*db);
        ASSERT_TRUE(org.add(OrgNode{10000, g(u"动力部"), 0, 0}));
        ASSERT_TRUE(org.add(OrgNode{10001, g(u"锅炉车间"), 10000, 0}));
        // The store's clock reads the fixture's now on every call, so each save is stamped with
        // whatever time the test set last.
        devices = std::make_unique<DeviceStore>(*db, [this] { return now; });
    }

    qint64 addDevice(const QByteArray& archive)
    {
        const auto id = devices->add(DeviceRecord{0, 10001, g(u"锅炉"), "SB-1", "2", "1", "pw", "p1"}, archive);
        EXPECT_TRUE(id.has_value());
        // On failure the test is marked failed and 0 is returned, so the caller keeps running.
        return id.value_or(0);
    }

    // Tests move this value before each save to control savedAt.
    QDateTime now = utc("2026-01-01T08:00:00Z");
    std::unique_ptr<DeviceStore> devices;
};

TEST_F(ArchiveHistoryTest, TenSavesWithTwoIdenticalOnesGiveNineVersionsAndARestoreIsTheTenth)
{
    // Save 1 is the device's creation; saves 6 and 7 are identical.
    const struct
    {
        const char* user;
        const char16_t* person;
        const char* componentsShown;
    } saves[] = {
        {"", u"张三", "2"},       {"unit01", u"李四", "2"}, {"unit01", u"王五", "3"}, {"dept01", u"王五", "4"},
        {"unit01", u"赵六", "4"}, {"dept01", u"钱七", "5"}, {"unit01", u"钱七", "5"}, {"admin01", u"孙八", "5"},
        {"unit01", u"周九", "6"}, {"dept01", u"吴十", "7"},
    };
    qint64 id = 0;
    for (int i = 0; i < 10; ++i) {
        // Save i is stamped 08:00 plus i hours; for example, index 5 is 13:00. The checks below
        // recompute each expected savedAt from the save index.
        now = utc("2026-01-01T08:00:00Z").addSecs(3600 * i);
        const QByteArray content = archiveText(saves[i].person);
        // The first entry creates the device instead of saving, so version 1 has no user and an
        // empty savedBy.
        if (i == 0) {
            id = addDevice(content);
            continue;
        }
        ASSERT_TRUE(devices->saveArchive(id, content, ShownFields{saves[i].componentsShown, "1", "pw"}, saves[i].user));
    }

    ArchiveHistory history(*db);
    const QList<ArchiveVersion> versions = history.versions(id);
    ASSERT_EQ(versions.size(), 9);
    // Indexes 5 and 6 write the same text, so the second stores nothing. Versions 1 to 6 therefore
    // map to save v-1, and versions 7 to 9 map to save v.
    const int savesOfVersions[] = {0, 1, 2, 3, 4, 5, 7, 8, 9}; // save 7 (index 6) made none
    for (int v = 0; v < 9; ++v) {
        const int save = savesOfVersions[v];
        SCOPED_TRACE(v + 1);
        EXPECT_EQ(versions[v].number, v + 1);
        EXPECT_EQ(versions[v].savedBy, QByteArray(saves[save].user));
        EXPECT_EQ(versions[v].savedAt, utc("2026-01-01T08:00:00Z").addSecs(3600 * save));
        EXPECT_EQ(history.content(id, v + 1), archiveText(saves[save].person));
        EXPECT_EQ(versions[v].size, archiveText(saves[save].person).size());
        EXPECT_EQ(versions[v].digest, korvane::DigestText(archiveText(saves[save].person)));
    }
    // Version 3 comes from save index 2, whose componentsShown was "3": shown fields are kept per
    // version.
    EXPECT_EQ(versions[2].shown.componentsShown, QByteArray("3"));

    now = utc("2026-01-02T09:30:00Z");
    // A restore appends a new version instead of rewinding. It returns the new number 10, puts
    // version 3's text, digest and shown fields back on the device, and records restoredFrom 3.
    const std::optional<int> restored = devices->restoreVersion(id, 3, "admin");
    ASSERT_EQ(restored, 10);
    EXPECT_EQ(devices->archive(id)->content, archiveText(u"王五"));
    EXPECT_EQ(devices->archive(id)->digest, versions[2].digest);
    EXPECT_EQ(devices->find(id)->componentsShown, QByteArray("3"));
    const auto tenth = history.version(id, 10);
    ASSERT_TRUE(tenth.has_value());
    EXPECT_EQ(tenth->restoredFrom, 3);
    EXPECT_EQ(tenth->digest, versions[2].digest);
    EXPECT_EQ(tenth->shown.componentsShown, QByteArray("3"));
    EXPECT_EQ(history.content(id, 10), archiveText(u"王五"));

    // The restore is undoable in turn: version 9 comes back as version 11.
    ASSERT_EQ(devices->restoreVersion(id, 9, "admin"), 11);
    EXPECT_EQ(devices->archive(id)->content, archiveText(u"吴十"));
    EXPECT_EQ(devices->find(id)->componentsShown, QByteArray("7"));
    // A version number that was never stored gives no result.
    EXPECT_FALSE(devices->restoreVersion(id, 99, "admin").has_value());
}

TEST_F(ArchiveHistoryTest, LastSaveIsTheSaveThatStoredTheCurrentArchive)
{
    const qint64 id = addDevice(archiveText(u"张三"));
    ArchiveHistory history(*db);
    // Version 1 came from addDevice without a user, so lastSave reports an empty savedBy.
    EXPECT_EQ(history.lastSave(id)->savedBy, QByteArray());
    now = utc("2026-03-05T10:00:00Z");
    ASSERT_TRUE(devices->saveArchive(id, archiveText(u"李四"), std::nullopt, "unit01"));
    now = utc("2026-03-06T10:00:00Z");
    ASSERT_TRUE(devices->saveArchive(id, archiveText(u"李四"), std::nullopt, "dept01")); // unchanged
    const std::optional<LastSave> last = history.lastSave(id);
    ASSERT_TRUE(last.has_value());
    // The unchanged save by dept01 stored no version, so lastSave still names unit01 and the
    // earlier time.
    EXPECT_EQ(last->savedBy, QByteArray("unit01"));
    EXPECT_EQ(last->savedAt, utc("2026-03-05T10:00:00Z"));
    // No device was created with id+1, so there is no last save.
    EXPECT_FALSE(history.lastSave(id + 1).has_value());
}

TEST_F(ArchiveHistoryTest, VersionsAreStoredCompressedAndADamagedOneIsNotServed)
{
    // Forty near-identical component rows give a long, repetitive text.
    const QByteArray content = archiveText(u"张三", 40);
    const qint64 id = addDevice(content);
    const auto v = ArchiveHistory(*db).version(id, 1);
    ASSERT_TRUE(v.has_value());
    // stored is the stored byte count. Being under half the text's size shows version 1 is kept
    // compressed.
    EXPECT_LT(v->stored, content.size() / 2);
    // A small change is stored as the change from version 1.
    const QByteArray edited = archiveText(u"李四", 41);
    ASSERT_TRUE(devices->saveArchive(id, edited, std::nullopt, "unit01"));
    // Version 2 differs by one row and the person. Its stored size must be under a tenth of its
    // text, yet content() still rebuilds the exact bytes.
    EXPECT_LT(ArchiveHistory(*db).version(id, 2)->stored, edited.size() / 10);
    EXPECT_EQ(ArchiveHistory(*db).content(id, 2), edited);

    // Prepends a fixed byte run to version 1's stored content so that it no longer reads back.
    // Only one device exists, so the WHERE clause, which filters only on the number, touches just
    // this row.
    QSqlQuery q = db->prepare(QStringLiteral("UPDATE archive_versions SET content = ? || content WHERE number = 1"));
    q.addBindValue(QByteArray::fromHex("0d0f3e03ffff0000789c"));
    ASSERT_TRUE(q.exec());
    EXPECT_FALSE(ArchiveHistory(*db).content(id, 1).has_value());
    EXPECT_FALSE(ArchiveHistory(*db).content(id, 2).has_value()); // its base is damaged
    // A restore from an unreadable version fails and leaves the device's current archive
    // untouched.
    EXPECT_FALSE(devices->restoreVersion(id, 1, "admin").has_value());
    EXPECT_EQ(devices->archive(id)->content, edited); // nothing changed
}

TEST_F(ArchiveHistoryTest, AnEmptyArchiveIsAVersionToo)
{
    const qint64 id = addDevice(archiveText(u"张三"));
    // An empty save differs from the first text, so it becomes version 2, and content() returns a
    // present but empty array.
    ASSERT_TRUE(devices->saveArchive(id, {}, std::nullopt, "unit01"));
    EXPECT_EQ(ArchiveHistory(*db).content(id, 2), QByteArray(""));
    // Restoring after versions 1 and 2 appends version 3.
    ASSERT_EQ(devices->restoreVersion(id, 1, "admin"), 3);
    EXPECT_EQ(devices->archive(id)->content, archiveText(u"张三"));
}

// A database made before versions were kept: each device's archive becomes its version 1.
TEST(ArchiveHistoryUpgrade, ExistingArchivesBecomeVersionOne)
{
    // The old database is built as a SQLite file by hand, which a PostgreSQL run cannot use.
    SKIP_ON_POSTGRES();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    {
        // A separately named connection keeps this setup apart from the fixture's default one. It
        // is closed and removed before Database::open reopens the file.
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        old.setDatabaseName(path);
        ASSERT_TRUE(old.open());
        QSqlQuery q(old);
        // Applies only the first migration and sets user_version to 1. Database::open then sees an
        // older schema and must bring it forward, turning the stored archive into version 1.
        for (const QString& statement : Migrations().first().statements)
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version=1")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO org_nodes (value, name) VALUES (10000, x'')")));
        // Device 7's components_shown value is what version 1's shown fields must report after the
        // upgrade.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO devices (id, node, name, number, components_shown, qr_page)"
                                          " VALUES (7, 10000, x'41', x'4e2d31', x'35', x'70')")));
        // Columns are positional: device 7, content, digest, fixed save time, user. The test
        // expects all of them back in version 1.
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO archives VALUES (7, ?, ?, '2025-06-01T10:00:00Z', ?)")));
        q.addBindValue(QByteArray("old archive"));
        q.addBindValue(QString::fromLatin1(korvane::DigestText("old archive")));
        q.addBindValue(QByteArray("unit01"));
        ASSERT_TRUE(q.exec());
        old.close();
    }
    // removeDatabase runs only after the QSqlDatabase object has left scope; otherwise Qt warns
    // that the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    QString error;
    const auto db = Database::open(path, &error);
    ASSERT_TRUE(db) << error.toStdString();
    ArchiveHistory history(*db);
    const QList<ArchiveVersion> versions = history.versions(7);
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions[0].savedBy, QByteArray("unit01"));
    EXPECT_EQ(versions[0].savedAt, utc("2025-06-01T10:00:00Z"));
    EXPECT_EQ(versions[0].shown.componentsShown, QByteArray("5"));
    EXPECT_EQ(history.content(7, 1), QByteArray("old archive"));

    // The next save is version 2, kept packed.
    DeviceStore devices(*db);
    // The first save after the upgrade is numbered 2, and the migrated version 1 still reads back
    // beside it.
    ASSERT_TRUE(devices.saveArchive(7, "new archive", std::nullopt, "dept01"));
    EXPECT_EQ(history.content(7, 2), QByteArray("new archive"));
    EXPECT_EQ(history.content(7, 1), QByteArray("old archive"));
}

// The server runs in UTC+8 in these cases, so that a month is the local one.
struct RetentionCase
{
    const char* name;
    QList<const char*> savedAt; // versions 1, 2, ... in this order (UTC)
    // Days back from now within which every version is kept.
    int keepAllDays;
    // Compared as a list, so the order in which VersionsToDrop returns numbers matters.
    QList<int> dropped;
};

class RetentionRuleTest : public ::testing::TestWithParam<RetentionCase>
{};

TEST_P(RetentionRuleTest, DropsWhatTheRuleSays)
{
    const RetentionCase& c = GetParam();
    QList<VersionStamp> stamps;
    for (int i = 0; i < c.savedAt.size(); ++i)
        stamps.append({i + 1, utc(c.savedAt[i]).toTimeZone(QTimeZone(8 * 3600))});
    // Now is 2026-12-13 10:00 local time, so a 90-day window starts on 14 September.
    const QDateTime now = utc("2026-12-13T02:00:00Z").toTimeZone(QTimeZone(8 * 3600));
    EXPECT_EQ(VersionsToDrop(stamps, RetentionRule{c.keepAllDays}, now), c.dropped);
}

// Worked example for "monthly": versions 1, 2 and 3 are in March and only 3, the newest, stays.
// Version 4 is April's only one. In June, 6 outlives 5, and version 7 is inside the window, giving
// {1, 2, 5}. In "newest", version 1 is January's latest by time and version 2 has the highest
// number, so both stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, RetentionRuleTest,
    ::testing::Values(
        // Everything within 90 days stays.
        RetentionCase{"recent", {"2026-09-20T00:00:00Z", "2026-10-01T00:00:00Z", "2026-12-12T00:00:00Z"}, 90, {}},
        // Older than 90 days: the newest of each month stays, the others go.
        RetentionCase{"monthly",
                      {"2026-03-01T00:00:00Z", "2026-03-15T00:00:00Z", "2026-03-30T00:00:00Z", "2026-04-02T00:00:00Z",
                       "2026-06-10T00:00:00Z", "2026-06-11T00:00:00Z", "2026-12-01T00:00:00Z"},
                      90,
                      {1, 2, 5}},
        // Months are the server's local ones: 31 March 20:00 UTC is 1 April in UTC+8.
        RetentionCase{"local month",
                      {"2026-03-20T00:00:00Z", "2026-03-31T20:00:00Z", "2026-04-10T00:00:00Z", "2026-12-01T00:00:00Z"},
                      90,
                      {2}},
        // The newest version stays, also when the clock went back before it was saved.
        RetentionCase{"newest", {"2025-01-20T00:00:00Z", "2025-01-05T00:00:00Z"}, 90, {}},
        // A shorter window thins out more.
        RetentionCase{"short window",
                      {"2026-11-01T00:00:00Z", "2026-11-20T00:00:00Z", "2026-12-05T00:00:00Z", "2026-12-12T00:00:00Z"},
                      10,
                      {1}}),
    [](const ::testing::TestParamInfo<RetentionCase>& info) {
        // Parameter names may hold only letters, digits and underscores, so for example "local
        // month" becomes local_month.
        std::string name = info.param.name;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// The pruner on a fixed clock, on its own thread and connection, while this connection stays
// usable.
TEST_F(ArchiveHistoryTest, PrunerDropsOldVersionsInTheBackground)
{
    // The device is created on 1 May, and the four saves below add versions 2 to 5.
    now = utc("2026-05-01T08:00:00Z");
    const qint64 id = addDevice(archiveText(u"张三"));
    const char* times[] = {"2026-05-20T08:00:00Z", "2026-06-03T08:00:00Z", "2026-06-28T08:00:00Z",
                           "2026-12-01T08:00:00Z"};
    const char16_t* people[] = {u"李四", u"王五", u"赵六", u"钱七"};
    for (int i = 0; i < 4; ++i) {
        now = utc(times[i]);
        ASSERT_TRUE(devices->saveArchive(id, archiveText(people[i]), std::nullopt, "unit01"));
    }
    // Versions: 1 May, 20 May, 3 June, 28 June, 1 December. Ninety days before 13 December is
    // 14 September: May keeps 20 May, June keeps 28 June.
    HistoryPruner pruner(path(), RetentionRule{90}, [] { return utc("2026-12-13T08:00:00Z"); });
    // -2 matches no count the pruner can report, so a run that never finishes stays visible.
    int dropped = -2;
    QEventLoop loop;
    QObject::connect(&pruner, &HistoryPruner::finished, &loop, [&](int n) {
        dropped = n;
        loop.quit();
    });
    ASSERT_TRUE(pruner.runNow());
    EXPECT_FALSE(pruner.runNow()); // one run at a time
    // Caps the wait at 20 seconds; finished quits the loop earlier.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // Version 1 is dropped because 20 May supersedes it in May, and version 3 because 28 June
    // supersedes it in June.
    EXPECT_EQ(dropped, 2);
    QList<int> left;
    for (const ArchiveVersion& v : ArchiveHistory(*db).versions(id))
        left.append(v.number);
    EXPECT_EQ(left, (QList<int>{2, 4, 5}));
    // Versions 2 and 4 were stored against version 1, which is gone: they were stored anew.
    for (const auto& [number, person] : {std::pair{2, u"李四"}, {4, u"赵六"}, {5, u"钱七"}})
        EXPECT_EQ(ArchiveHistory(*db).content(id, number), archiveText(person)) << number;
    // Numbers are not reused after a prune.
    now = utc("2026-12-13T09:00:00Z");
    ASSERT_TRUE(devices->saveArchive(id, archiveText(u"孙八"), std::nullopt, "unit01"));
    // The highest number was 5, so the new save is 6 even though only three versions remain.
    EXPECT_EQ(ArchiveHistory(*db).versions(id).last().number, 6);
}

} // namespace
