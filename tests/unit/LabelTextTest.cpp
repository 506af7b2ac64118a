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

CellGrid record(int rows, int columns)
{
    CellGrid grid(rows, columns);
    for (int r = 0; r < rows; ++r) {
        grid.setCell(r, 0, "name" + QByteArray::number(r));
        grid.setCell(r, 1, "value" + QByteArray::number(r));
    }
    return grid;
}

TEST(LabelTextTest, linesComeFromRows0_1_13_And7)
{
    CellGrid grid = record(16, 2);
    grid.setCell(0, 1, g(u"离心泵"));
    grid.setCell(13, 1, g(u"王建国"));
    EXPECT_EQ(LabelText(grid), std::optional<QByteArray>(g(u"设备名称：离心泵\r\n设备编号：value1\r\n负责人：王建国\r\n"
                                                           u"投入时间：value7")));
}

TEST(LabelTextTest, shortRecordsAndRecordsWithoutValuesGiveNoLabel)
{
    EXPECT_TRUE(LabelText(record(14, 2)));
    EXPECT_FALSE(LabelText(record(13, 2)));
    EXPECT_FALSE(LabelText(record(14, 1)));
    EXPECT_FALSE(LabelText(CellGrid()));
}

struct AddressCase
{
    const char* name;
    QByteArray page;
    QByteArray address;
};

class PageAddressTest : public testing::TestWithParam<AddressCase>
{};

TEST_P(PageAddressTest, pageNameIsOnePathSegment)
{
    EXPECT_EQ(PageAddress("labels.test", GetParam().page), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageAddressTest,
    testing::Values(AddressCase{"ascii", "sb10001-01", "http://labels.test:8888/up/qr/sb10001-01.html"},
                    AddressCase{"unreservedKept", "a.b_c~d", "http://labels.test:8888/up/qr/a.b_c~d.html"},
                    // GBK from the server, written as UTF-8 in the address.
                    AddressCase{"chinese", g(u"泵1"), "http://labels.test:8888/up/qr/%E6%B3%B51.html"},
                    AddressCase{"separatorsEncoded", "a/b?c#d e%",
                                "http://labels.test:8888/up/qr/a%2Fb%3Fc%23d%20e%25.html"}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

struct HostCase
{
    const char* name;
    QByteArray config;
    QByteArray host;
};

class LabelHostTest : public testing::TestWithParam<HostCase>
{};

TEST_P(LabelHostTest, configuredHostOrTheDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().config);
    file.close();
    EXPECT_EQ(LabelHost(ConfigFile(path)), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(Hosts, LabelHostTest,
                         testing::Values(HostCase{"missing", "[server]\r\nip=10.0.0.1\r\n", kDefaultLabelHost},
                                         HostCase{"empty", "[label]\r\nhost=\r\n", kDefaultLabelHost},
                                         HostCase{"name", "[label]\r\nhost=qr.plant.example\r\n", "qr.plant.example"},
                                         HostCase{"address", "[LABEL]\r\nHost= 192.168.1.20 \r\n", "192.168.1.20"},
                                         // Anything that would change the address's meaning is not a host.
                                         HostCase{"withPort", "[label]\r\nhost=qr.example:80\r\n", kDefaultLabelHost},
                                         HostCase{"withPath", "[label]\r\nhost=evil.example/x?\r\n", kDefaultLabelHost},
                                         HostCase{"withUser", "[label]\r\nhost=a@b\r\n", kDefaultLabelHost}),
                         [](const testing::TestParamInfo<HostCase>& info) { return info.param.name; });

} // namespace
