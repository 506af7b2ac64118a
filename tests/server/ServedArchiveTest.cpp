// The archives the server writes and serves, read by the client's own archive code (the parser
// and the editor's grids): every field arrives in its place, and the client's save of what it
// read, once the server has taken the scan fields out, is the served archive byte for byte.
#include "DatabaseFixture.h"
#include "TestText.h"
#include "admin/AdminCommands.h"
#include "admin/DemoSeed.h"
#include "archive/ArchiveGrids.h"
#include "handlers/StrippedArchive.h"
#include "store/DeviceStore.h"
#include "store/OrgStore.h"
#include "wire/ArchiveText.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::server;

namespace {

// Runs text through the client's two steps, the parser and then the grid loader, in the same order
// the client uses.
ArchiveGrids LoadIntoGrids(QByteArrayView text)
{
    ArchiveGrids grids;
    LoadArchiveGrids(ParseArchiveText(text), grids);
    return grids;
}

// An empty value or data cell travels as one blank.
QByteArray AsShown(const QByteArray& text)
{
    return text.isEmpty() ? QByteArray(" ") : text;
}

// Row 0 of a grid holds the titles, so the grid has one row more than the table. Each data cell is
// compared as shown. value(c) makes a row shorter than the titles compare as blanks: a two-value
// row in a three-column table expects a blank third cell.
void ExpectTable(const CellGrid& grid, const ArchiveTable& table)
{
    ASSERT_EQ(grid.rowCount(), table.rows.size() + 1);
    ASSERT_EQ(grid.columnCount(), table.titles.size());
    for (int c = 0; c < grid.columnCount(); ++c)
        EXPECT_EQ(grid.cell(0, c), table.titles[c]) << "title " << c;
    for (int r = 0; r < table.rows.size(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c)
            EXPECT_EQ(grid.cell(r + 1, c), AsShown(table.rows[r].value(c))) << "row " << r << " cell " << c;
    }
}

// One archive the server writes: the content it was built from and the text that results, so the
// parsed text can be checked against the content.
struct WrittenCase
{
    const char* name;
    ArchiveContent content; // what the server put into the text
    QByteArray text;        // the text it stores
};

// Lets googletest name a failing case by its name instead of dumping its bytes.
void PrintTo(const WrittenCase& c, std::ostream* os)
{
    *os << c.name;
}

// Content and text come from the same seed arguments, so they describe the same archive; the cases
// differ in device index and in change row count.
WrittenCase DemoCase(const char* name, int deviceIndex, int changeRows)
{
    const QByteArray device = g(u"离心泵3号");
    const QByteArray number = "SB10001-03";
    return {name, DemoSeed::archiveContent(deviceIndex, device, number, changeRows),
            DemoSeed::archiveFor(deviceIndex, device, number, changeRows)};
}

std::vector<WrittenCase> WrittenCases()
{
    // A freshly made standard archive, as written for a device that has not been saved yet.
    const ArchiveContent fresh = StandardArchive(g(u"冷却塔"), "IMP-001");
    return {
        {"new_device", fresh, WriteArchiveText(fresh)},
        DemoCase("demo_device", 3, 4),
        DemoCase("demo_device_without_change_records", 11, 0),
        DemoCase("demo_device_with_many_change_records", 29, 60),
    };
}

class ServerWrittenArchive : public ::testing::TestWithParam<WrittenCase>
{};

// The record grid holds one row per field, with the field name in column 0 and its value, as
// shown, in column 1.
TEST_P(ServerWrittenArchive, ClientReadsEveryFieldInItsPlace)
{
    const WrittenCase& c = GetParam();
    const ArchiveGrids grids = LoadIntoGrids(c.text);

    const QList<QByteArray>& names = c.content.recordNames;
    ASSERT_EQ(grids.record.rowCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(grids.record.cell(i, 0), names[i]) << "field " << i;
        EXPECT_EQ(grids.record.cell(i, 1), AsShown(c.content.recordValues.value(i))) << "field " << i;
    }
    ExpectTable(grids.components, c.content.components);
    ExpectTable(grids.changes, c.content.changes);
}

// Test names come from each case's name, so a failure names its archive.
INSTANTIATE_TEST_SUITE_P(Archives, ServerWrittenArchive, ::testing::ValuesIn(WrittenCases()),
                         [](const ::testing::TestParamInfo<WrittenCase>& info) {
                             return std::string(info.param.name);
                         });

// The demo organization and an imported device, as the store serves them.
class ServedArchive : public DatabaseFixture
{
protected:
    // Seeds the demo organization, then imports one device into unit 10002 through the admin
    // command with its three scan fields in the CSV, so the served archives include an imported
    // one.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseFixture::SetUp());
        QString error;
        ASSERT_TRUE(DemoSeed::seed(*db, &error)) << error.toStdString();

        const QString csv = dir.filePath(QStringLiteral("devices.csv"));
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("node,name,number,components_shown,changes_shown,view_password\n"
                                  "10002,冷却塔,IMP-001,2,1,4711\n")
                       .toUtf8());
        file.close();
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        // An exit code of 0 means the import succeeded; otherwise the command's error text is
        // printed.
        ASSERT_EQ(RunAdminCommand(*db, {QStringLiteral("device"), QStringLiteral("import"), csv}, outStream, errStream),
                  0)
            << err.toStdString();
    }

    // Collects the devices under each department of the tree, one department after another.
    QList<DeviceRecord> everyDevice() const
    {
        QList<DeviceRecord> all;
        for (const OrgDepartment& department : OrgStore(*db).tree())
            all.append(DeviceStore(*db).devicesUnder(department.node.value));
        return all;
    }
};

TEST_F(ServedArchive, ClientSaveOfWhatItReadIsStoredAsTheSameBytes)
{
    const DeviceStore devices(*db);
    const QList<DeviceRecord> all = everyDevice();
    // More than 300 devices means the demo seed ran; the imported device is checked separately by
    // its number.
    ASSERT_GT(all.size(), 300);
    ASSERT_TRUE(devices.findByNumber("IMP-001").has_value());
    for (const DeviceRecord& device : all) {
        const std::optional<ArchiveRecord> served = devices.archive(device.id);
        ASSERT_TRUE(served.has_value()) << device.number.toStdString();
        // The stored content, opened the way the client opens it.
        const ArchiveGrids grids = LoadIntoGrids(served->content);
        // The archive names the device the index names.
        EXPECT_EQ(grids.record.cell(0, 1), device.name) << device.number.toStdString();
        EXPECT_EQ(grids.record.cell(1, 1), device.number) << device.number.toStdString();

        // The client's save adds the three scan columns from the device record. Stripping them
        // must give back the stored bytes exactly and return the same three values.
        const ScanSettings scan{device.componentsShown, device.changesShown, device.viewPassword};
        const StrippedArchive saved =
            StripShownColumns(BuildArchiveText(grids.record, grids.components, grids.changes, scan));
        EXPECT_EQ(saved.content, served->content) << device.number.toStdString();
        ASSERT_TRUE(saved.shown.has_value()) << device.number.toStdString();
        EXPECT_EQ(saved.shown->componentsShown, device.componentsShown);
        EXPECT_EQ(saved.shown->changesShown, device.changesShown);
        EXPECT_EQ(saved.shown->viewPassword, device.viewPassword);
    }
}

} // namespace
