// What the server offers to the clients' question for extensions, as its command line sets it:
// only what was asked for, "label-web" only with the web pages on.
#include "admin/CommandLine.h"
#include "handlers/ExtensionHandler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korvane::server;

namespace {

QStringList Words(const std::vector<const char*>& words)
{
    QStringList list;
    for (const char* word : words)
        list.append(QString::fromLatin1(word));
    return list;
}

// Puts the program name and the required --db before the options, so each case lists only the
// options it tests.
CommandLine Parse(const std::vector<const char*>& options)
{
    return ParseCommandLine(Words({"korvane-server", "--db", "x.db"}) + Words(options));
}

struct OfferCase
{
    const char* name;
    std::vector<const char*> options;
    QByteArray labelWeb; // empty: not offered
};

class ExtensionOffer : public testing::TestWithParam<OfferCase>
{};

TEST_P(ExtensionOffer, LabelWebFollowsTheWebOptions)
{
    const CommandLine line = Parse(GetParam().options);
    ASSERT_TRUE(line.ok) << line.error.toStdString();
    const ExtensionHandler handler(line.options);
    // "history" is always offered, with an empty value. "not-known" is asked for but never
    // offered.
    QMap<QByteArray, QByteArray> expected{{"history", ""}};
    if (!GetParam().labelWeb.isEmpty())
        expected.insert("label-web", GetParam().labelWeb);
    // Names asked for are separated by CRLF.
    EXPECT_EQ(handler.offered("history\r\nlabel-web\r\nnot-known"), expected);
    QMap<QByteArray, QByteArray> labelWebOnly;
    if (!GetParam().labelWeb.isEmpty())
        labelWebOnly.insert("label-web", GetParam().labelWeb);
    // Asked alone, label-web comes back only when the web pages are on, and history is not added.
    EXPECT_EQ(handler.offered("label-web"), labelWebOnly);
}

// A web server on every address offers only ":8888", the port without the host. --web-address
// replaces the offered address entirely.
INSTANTIATE_TEST_SUITE_P(
    Options, ExtensionOffer,
    testing::Values(OfferCase{"noWebPages", {}, {}},
                    OfferCase{"everyAddress", {"--web", "0.0.0.0:8888"}, ":8888"},
                    OfferCase{"oneAddress", {"--web", "10.0.0.5:8080"}, "10.0.0.5:8080"},
                    OfferCase{"publicAddress", {"--web", "0.0.0.0:8888", "--web-address", "qr.plant.example:80"},
                              "qr.plant.example:80"}),
    [](const testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

TEST(ExtensionOptions, BadValuesAreRefused)
{
    // An unknown on/off word, an address without a port, and port 0 each make the command line
    // fail.
    EXPECT_FALSE(Parse({"--extensions", "maybe"}).ok);
    EXPECT_FALSE(Parse({"--web-address", "qr.example"}).ok);
    EXPECT_FALSE(Parse({"--web-address", "qr.example:0"}).ok);
    const CommandLine off = Parse({"--extensions", "no"});
    ASSERT_TRUE(off.ok);
    // "no" parses and turns the extensions off.
    EXPECT_FALSE(off.options.extensions);
}

} // namespace
