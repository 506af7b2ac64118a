// The label's four lines, the page address it encodes, and the host that address names.
#include "labels/LabelText.h"

#include "TestText.h"
#include "archive/CellGrid.h"
#include "base/ConfigFile.h"
#include "labels/PageAddress.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// Column 0 of each row holds name<r> and column 1 holds value<r>, so every label line can be
// traced back to the row it came from.
CellGrid record(int rows, int columns)
{
    CellGrid grid(rows, columns);
    for (int r = 0; r < rows; ++r) {
        grid.setCell(r, 0, "name" + QByteArray::number(r));
        grid.setCell(r, 1, "value" + QByteArray::number(r));
    }
    return grid;
}

// Rows 0 and 13 are overwritten while rows 1 and 7 keep value1 and value7. The lines are joined by
// CRLF with none after the last, and the captions differ from the grid's name<r> cells, so they
// come from LabelText itself.
TEST(LabelTextTest, linesComeFromRows0_1_13_And7)
{
    CellGrid grid = record(16, 2);
    grid.setCell(0, 1, g(u"离心泵"));
    grid.setCell(13, 1, g(u"王建国"));
    EXPECT_EQ(LabelText(grid), std::optional<QByteArray>(g(u"设备名称：离心泵\r\n设备编号：value1\r\n负责人：王建国\r\n"
                                                           u"投入时间：value7")));
}

// Fourteen rows are the fewest accepted, since row 13 is read; thirteen rows are too few, one
// column has no values, and an empty grid gives no label.
TEST(LabelTextTest, shortRecordsAndRecordsWithoutValuesGiveNoLabel)
{
    EXPECT_TRUE(LabelText(record(14, 2)));
    EXPECT_FALSE(LabelText(record(13, 2)));
    EXPECT_FALSE(LabelText(record(14, 1)));
    EXPECT_FALSE(LabelText(CellGrid()));
}

// A page name and the full address it must produce.
struct AddressCase
{
    const char* name;
    QByteArray page;
    QByteArray address;
};

class PageAddressTest : public testing::TestWithParam<AddressCase>
{};

// The site is fixed at labels.test port 8888, and the page name becomes the file name under
// /up/qr/ with .html added.
TEST_P(PageAddressTest, pageNameIsOnePathSegment)
{
    EXPECT_EQ(PageAddress(LabelSite{"labels.test", 8888}, GetParam().page), GetParam().address);
}

// The unreserved characters ., _ and ~ stay as written, while /, ?, #, space and % are
// percent-encoded, so a page name cannot add a path segment, a query or a fragment.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageAddressTest,
    testing::Values(AddressCase{"ascii", "sb10001-01", "http://labels.test:8888/up/qr/sb10001-01.html"},
                    AddressCase{"unreservedKept", "a.b_c~d", "http://labels.test:8888/up/qr/a.b_c~d.html"},
                    // GBK from the server, written as UTF-8 in the address.
                    AddressCase{"chinese", g(u"泵1"), "http://labels.test:8888/up/qr/%E6%B3%B51.html"},
                    AddressCase{"separatorsEncoded", "a/b?c#d e%",
                                "http://labels.test:8888/up/qr/a%2Fb%3Fc%23d%20e%25.html"}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

struct SiteCase
{
    const char* name;
    QByteArray config;
    std::optional<LabelSite> site;
};

class LabelSiteTest : public testing::TestWithParam<SiteCase>
{};

// Writes the case's text as config.ini in a temporary folder and reads the label site from it
// through ConfigFile.
TEST_P(LabelSiteTest, configuredSiteOrNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().config);
    file.close();
    EXPECT_EQ(ConfiguredLabelSite(ConfigFile(path)), GetParam().site);
}

// From the cases: section and key names match regardless of case and the value is trimmed. A
// missing port becomes 8888, and a given port must be numeric and within 1 to 65535. An empty
// host, or one with a path, query or user part, gives no site.
INSTANTIATE_TEST_SUITE_P(
    Sites, LabelSiteTest,
    testing::Values(SiteCase{"missing", "[server]\r\nip=10.0.0.1\r\n", std::nullopt},
                    SiteCase{"empty", "[label]\r\nhost=\r\n", std::nullopt},
                    SiteCase{"name", "[label]\r\nhost=qr.plant.example\r\n", LabelSite{"qr.plant.example", 8888}},
                    SiteCase{"address", "[LABEL]\r\nHost= 192.168.1.20 \r\n", LabelSite{"192.168.1.20", 8888}},
                    SiteCase{"withPort", "[label]\r\nhost=qr.example:80\r\n", LabelSite{"qr.example", 80}},
                    // Anything that would change the address's meaning is not a site.
                    SiteCase{"portZero", "[label]\r\nhost=qr.example:0\r\n", std::nullopt},
                    SiteCase{"portTooLarge", "[label]\r\nhost=qr.example:65536\r\n", std::nullopt},
                    SiteCase{"portNotANumber", "[label]\r\nhost=qr.example:8a\r\n", std::nullopt},
                    SiteCase{"noHost", "[label]\r\nhost=:8888\r\n", std::nullopt},
                    SiteCase{"withPath", "[label]\r\nhost=evil.example/x?\r\n", std::nullopt},
                    SiteCase{"withUser", "[label]\r\nhost=a@b\r\n", std::nullopt}),
    [](const testing::TestParamInfo<SiteCase>& info) { return info.param.name; });

// An empty host before the colon takes the server's address; a named host keeps its own port; a
// path refuses the offer; and an empty server address leaves nothing to use.
TEST(OfferedLabelSite, anEmptyHostIsTheServersOwn)
{
    EXPECT_EQ(OfferedLabelSite(":8888", "10.1.2.3"), (LabelSite{"10.1.2.3", 8888}));
    EXPECT_EQ(OfferedLabelSite("qr.plant.example:8080", "10.1.2.3"), (LabelSite{"qr.plant.example", 8080}));
    EXPECT_EQ(OfferedLabelSite("qr.plant.example/x:80", "10.1.2.3"), std::nullopt);
    EXPECT_EQ(OfferedLabelSite(":8888", ""), std::nullopt);
}

} // namespace
