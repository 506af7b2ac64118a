// The admin commands on archive versions, as an administrator reads them.
#include "DatabaseFixture.h"
#include "TestText.h"
#include "admin/AdminCommands.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "wire/ArchiveText.h"

#include <QTextStream>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

// Each test starts with one department and its device SB-1, saved twice so that it has versions 1
// and 2.
class HistoryCommandsTest : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseFixture::SetUp());
        OrgStore org(*db);
        ASSERT_TRUE(org.add(OrgNode{10000, g(u"动力部"), 0, 0}));
        DeviceStore devices(*db);
        korvane::ArchiveContent content = korvane::StandardArchive(g(u"锅炉"), "SB-1");
        content.recordValues.resize(content.recordNames.size());
        // Field 13 is the one that "device show" labels 责任人; the diff later reports its change
        // from 张三 to 李工.
        content.recordValues[13] = g(u"张三");
        const auto id = devices.add(DeviceRecord{0, 10000, g(u"锅炉"), "SB-1", "2", "1", "", "p"},
                                    korvane::WriteArchiveText(content));
        ASSERT_TRUE(id.has_value());
        content.recordValues[13] = g(u"李工");
        content.changes.rows.append({"1", "2026-12-9", g(u"更换电机"), "", g(u"李工")});
        // The second shown field, "5", replaces the "1" given when the device was added. The diff
        // reports it as 变更数量, and "unit01" is recorded as who saved.
        ASSERT_TRUE(devices.saveArchive(*id, korvane::WriteArchiveText(content), ShownFields{"2", "5", ""}, "unit01"));
    }

    // Splits the command on single spaces, captures what it prints to out and err, and returns its
    // exit code.
    int run(const QString& command)
    {
        out.clear();
        err.clear();
        QTextStream o(&out);
        QTextStream e(&err);
        return RunAdminCommand(*db, command.split(u' '), o, e);
    }

    QString out;
    QString err;
};

TEST_F(HistoryCommandsTest, ListsShowsDiffsAndRestores)
{
    ASSERT_EQ(run(QStringLiteral("device history SB-1")), 0) << err.toStdString();
    QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // There are two lines before the versions, then one line per version, oldest first.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1\t"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("2\t"))) << lines[3].toStdString();
    // The third tab column is who saved that version.
    EXPECT_EQ(lines[3].split(u'\t').value(2), QStringLiteral("unit01"));

    ASSERT_EQ(run(QStringLiteral("device show SB-1 1")), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(u"\n  责任人: 张三\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(u"change records:\n  序号\t变更日期\t变更内容\t变更原因\t经办人\n")));
    // With no version number, "device show" shows the current version, which has the added change
    // row.
    ASSERT_EQ(run(QStringLiteral("device show SB-1")), 0);
    EXPECT_TRUE(out.contains(QStringLiteral(u"\n  1\t2026-12-9\t更换电机\t\t李工\n"))) << out.toStdString();

    ASSERT_EQ(run(QStringLiteral("device diff SB-1 1 2")), 0) << err.toStdString();
    lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << out.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral(u"archive record: 责任人 changed from \"张三\" to \"李工\""));
    EXPECT_EQ(lines[2], QStringLiteral(u"change records: row 1 added: 变更日期 \"2026-12-9\", 变更内容 \"更换电机\", "
                                       u"经办人 \"李工\""));
    EXPECT_EQ(lines[3], QStringLiteral(u"device index: 变更数量 changed from \"1\" to \"5\""));

    // A restore copies version 1 as a new version 3 and leaves version 2 in the history.
    ASSERT_EQ(run(QStringLiteral("device restore SB-1 1")), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("version 1 of SB-1 is current again as version 3\n"));
    ASSERT_EQ(run(QStringLiteral("device diff SB-1 1 3")), 0);
    EXPECT_TRUE(out.endsWith(QStringLiteral("no differences\n"))) << out.toStdString();
    // The restore also brings back the version's shown change count in the device index.
    EXPECT_EQ(DeviceStore(*db).findByNumber("SB-1")->changesShown, QByteArray("1"));
}

// An unknown device or version exits with 1. A wrong number of words exits with 2 and "not a
// command".
TEST_F(HistoryCommandsTest, BadNumbersAndVersionsAreRefused)
{
    const struct
    {
        const char* command;
        int code;
        const char* message;
    } cases[] = {
        {"device history NONE", 1, "no device with the number NONE"},
        {"device show SB-1 9", 1, "device SB-1 has no version 9"},
        {"device restore SB-1 x", 1, "device SB-1 has no version x"},
        {"device diff SB-1 1 0", 1, "device SB-1 has no version 0"},
        {"device diff SB-1 1", 2, "not a command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(run(QString::fromUtf8(c.command)), c.code);
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    }
    ASSERT_EQ(run(QStringLiteral("device history SB-1")), 0);
    EXPECT_EQ(out.count(u'\n'), 4); // nothing was added
}

} // namespace
