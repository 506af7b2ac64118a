// The configuration file: its settings as options, the command line winning over it, errors that
// name the line, and what a reload may change in a running server.
#include "admin/CommandLine.h"
#include "admin/OptionsReload.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvane::server;

namespace {

class ConfigFile : public ::testing::Test
{
protected:
    // Always writes server.conf in the temporary folder, truncating it. Each case overwrites the
    // last, and errors name that file.
    QString write(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("server.conf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    CommandLine parse(const QStringList& words)
    {
        // Prepends a program name as the first word, as an argv would have.
        return ParseCommandLine(QStringList{QStringLiteral("korvane-server")} + words);
    }

    QTemporaryDir dir;
};

TEST_F(ConfigFile, SettingsBecomeOptionsAndTheCommandLineWins)
{
    // The file has a comment line, a blank line and padding around "db=", all of which must be
    // ignored or trimmed. Its version is overridden by the command line.
    const QString conf = write("# the installed server\n"
                               "listen = 0.0.0.0:20116\n"
                               "  db=/var/lib/korvane/server.db  \n"
                               "\n"
                               "web = 0.0.0.0:8080\n"
                               "history-days = 30\n"
                               "demo = no\n"
                               "version = v1.3\n");
    const CommandLine line = parse({QStringLiteral("--config"), conf, QStringLiteral("--version"),
                                    QStringLiteral("v1.4"), QStringLiteral("user"), QStringLiteral("list")});
    ASSERT_TRUE(line.ok) << line.error.toStdString();
    EXPECT_EQ(line.configPath, conf);
    // listen is split at the colon into host and port.
    EXPECT_EQ(line.options.host, QStringLiteral("0.0.0.0"));
    EXPECT_EQ(line.options.port, 20116);
    EXPECT_EQ(line.options.databasePath, QStringLiteral("/var/lib/korvane/server.db"));
    // Setting web turns the web server on and takes its port from the value.
    EXPECT_TRUE(line.options.web);
    EXPECT_EQ(line.options.webPort, 8080);
    EXPECT_EQ(line.options.historyKeepAllDays, 30);
    EXPECT_FALSE(line.options.demo);
    EXPECT_EQ(line.options.version, QByteArray("v1.4"));
    EXPECT_EQ(line.adminWords, (QStringList{QStringLiteral("user"), QStringLiteral("list")}));

    // The command line's --db before --config still wins over the file's.
    const CommandLine before =
        parse({QStringLiteral("--db"), QStringLiteral("mine.db"), QStringLiteral("--config"), conf});
    ASSERT_TRUE(before.ok) << before.error.toStdString();
    EXPECT_EQ(before.options.databasePath, QStringLiteral("mine.db"));
    // The file's other settings still apply when --db came first.
    EXPECT_EQ(before.options.historyKeepAllDays, 30);
}

TEST_F(ConfigFile, BadFilesAreRefusedNamingTheLine)
{
    const struct
    {
        QByteArray text;
        const char* error;
    } cases[] = {
        {"db = x.db\nport = 20116\n", "server.conf:2: unknown key port"},
        {"db = x.db\nconfig = other.conf\n", "server.conf:2: unknown key config"},
        {"db x.db\n", "server.conf:1: expected \"key = value\""},
        {"db = x.db\ndemo = maybe\n", "server.conf:2: demo wants yes or no"},
        {"db =\n", "server.conf:1: db needs a value"},
        {"db = x.db\nhistory-days = 0\n", "server.conf: --history-days wants 1 to 36500"},
        {"listen = 0.0.0.0:20116\n", "server.conf: --db FILE is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const CommandLine line = parse({QStringLiteral("--config"), write(c.text)});
        EXPECT_FALSE(line.ok);
        // endsWith is used because the message starts with the file's full temporary path.
        EXPECT_TRUE(line.error.endsWith(QString::fromUtf8(c.error))) << line.error.toStdString();
    }
    const CommandLine missing = parse({QStringLiteral("--config"), dir.filePath(QStringLiteral("none.conf"))});
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.startsWith(QStringLiteral("cannot read"))) << missing.error.toStdString();
}

TEST(OptionsReload, AppliesWhatIsSafeAndNamesWhatWaitsForARestart)
{
    ServerOptions running;
    running.databasePath = QStringLiteral("a.db");
    ServerOptions reread = running;
    reread.version = "v1.3";
    reread.updatesDir = QStringLiteral("/srv/updates");
    reread.port = 30000;
    reread.historyKeepAllDays = 7;
    reread.web = true;

    // running is changed in place. Only version and updatesDir are copied. Port, web and
    // history-days keep their running values and are reported by their key names, in that order.
    const QStringList needRestart = ApplyReloadableOptions(running, reread);
    EXPECT_EQ(running.version, QByteArray("v1.3"));
    EXPECT_EQ(running.updatesDir, QStringLiteral("/srv/updates"));
    EXPECT_EQ(running.port, ServerOptions().port);
    EXPECT_EQ(running.historyKeepAllDays, ServerOptions().historyKeepAllDays);
    EXPECT_FALSE(running.web);
    EXPECT_EQ(needRestart,
              (QStringList{QStringLiteral("listen"), QStringLiteral("web"), QStringLiteral("history-days")}));
    // Reloading identical options changes nothing and reports nothing.
    EXPECT_TRUE(ApplyReloadableOptions(running, running).isEmpty());
}

} // namespace
