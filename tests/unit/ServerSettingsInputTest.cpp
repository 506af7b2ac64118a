#include "accounts/ServerSettingsInput.h"

#include "TestText.h"
#include "base/ConfigFile.h"
#include "base/Session.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::ApplyServerSettings;
using korvane::ReadServerSettings;
using korvane::ServerSettingsInput;

namespace {

class ServerSettingsTest : public testing::Test
{
protected:
    // config can use dir's path here because dir is declared before it.
    ServerSettingsTest() : config(dir.filePath(QStringLiteral("config.ini")))
    {
        // The starting file uses CRLF line ends and matches the session set on the next line.
        writeRaw("[server]\r\nip=10.0.0.1\r\nport=20116\r\n");
        state.setServer({"10.0.0.1", 20116});
    }

    void writeRaw(const QByteArray& content)
    {
        QFile file(config.path());
        // A failing ASSERT here returns from this helper only; the test itself goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readRaw() const
    {
        QFile file(config.path());
        // A missing or unreadable file reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    korvane::ConfigFile config;
    korvane::Session state{"v1.2"};
};

TEST_F(ServerSettingsTest, ReadsTheStoredTextsUnchanged)
{
    // Reading does no checking: the Chinese host and the port text 08080x come back as stored.
    writeRaw("[server]\r\nip=" + g(u"档案服务器") + "\r\nport=08080x\r\n");
    const ServerSettingsInput stored = ReadServerSettings(config);
    EXPECT_EQ(stored.host, QStringLiteral(u"档案服务器"));
    EXPECT_EQ(stored.port, QStringLiteral("08080x"));

    // An empty file gives an empty host and port rather than defaults.
    writeRaw({});
    const ServerSettingsInput missing = ReadServerSettings(config);
    EXPECT_TRUE(missing.host.isEmpty());
    EXPECT_TRUE(missing.port.isEmpty());
}

TEST_F(ServerSettingsTest, RefusesAPortOutsideTheRangeAndWritesNothing)
{
    const QByteArray before = readRaw();
    // Zero, above 65535, letters, empty, negative and an overflowing number all get the same range
    // message.
    for (const QString& port : {QStringLiteral("0"), QStringLiteral("65536"), QStringLiteral("abc"), QString(),
                                QStringLiteral("-1"), QStringLiteral("99999999999")}) {
        const auto refusal = ApplyServerSettings({QStringLiteral("other.host"), port}, config, state);
        ASSERT_TRUE(refusal) << port.toStdString();
        EXPECT_EQ(refusal->message, QStringLiteral(u"服务器端口设置应该在1-65535之间，请检查"));
    }
    // Nothing reached the file and the session keeps its old address after all six refusals.
    EXPECT_EQ(readRaw(), before);
    EXPECT_EQ(state.server().host, "10.0.0.1");
    EXPECT_EQ(state.server().port, 20116);
}

TEST_F(ServerSettingsTest, StoresAnAcceptedPortAsAPlainNumber)
{
    const struct
    {
        QString typed;
        QByteArray stored;
        int port;
    } cases[] = {
        {QStringLiteral("1"), "1", 1},
        {QStringLiteral("65535"), "65535", 65535},
        {QStringLiteral("08080"), "8080", 8080},
        {QStringLiteral(u"８０８０"), "8080", 8080},
        {QStringLiteral("8080abc"), "8080", 8080},
        {QStringLiteral(" +21"), "21", 21},
    };
    // All cases share one fixture, each overwriting what the one before wrote.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // An empty optional means the settings were accepted.
        EXPECT_FALSE(ApplyServerSettings({QStringLiteral("archive.example"), c.typed}, config, state));
        EXPECT_EQ(config.read("server", "port"), c.stored);
        EXPECT_EQ(config.read("server", "ip"), "archive.example");
        EXPECT_EQ(state.server().port, c.port);
        EXPECT_EQ(state.server().host, "archive.example");
    }
}

TEST_F(ServerSettingsTest, AnEmptyAddressBecomesTheDefaultHost)
{
    EXPECT_FALSE(ApplyServerSettings({QString(), QStringLiteral("20117")}, config, state));
    EXPECT_EQ(state.server().host, "127.0.0.1");
    EXPECT_EQ(ReadServerSettings(config).host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ReadServerSettings(config).port, QStringLiteral("20117"));
}

// A configuration file that cannot be written (here its folder is a file) is told to the user,
// and the address in use stays what it was.
TEST(ServerSettingsWriteFailure, IsToldAndKeepsTheAddress)
{
    QTemporaryDir dir;
    // A plain file takes the place of the folder, so the config path under it cannot be written.
    QFile blocker(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    korvane::ConfigFile config(dir.filePath(QStringLiteral("config/config.ini")));
    korvane::Session state{"v1.2"};
    state.setServer({"10.0.0.1", 20116});
    const auto refusal = ApplyServerSettings({QStringLiteral("10.0.0.9"), QStringLiteral("9000")}, config, state);
    ASSERT_TRUE(refusal.has_value());
    // The message starts with the fixed text and names the file it could not save.
    EXPECT_TRUE(refusal->message.startsWith(QStringLiteral(u"服务器设置未能保存")));
    EXPECT_TRUE(refusal->message.contains(QStringLiteral("config.ini")));
    EXPECT_EQ(state.server().host, "10.0.0.1");
    EXPECT_EQ(state.server().port, 20116);
}

} // namespace
