/*
 * Checks ConfigFile, which reads and writes sectioned key=value text files, against files built
 * byte for byte in a temporary folder. Each test gets a fresh fixture whose path names a file that
 * does not exist yet. The test then writes raw content or leaves the file missing, and compares
 * what read returns or the exact bytes left on disk. Reading covers case-insensitive names,
 * trimming, duplicates, line endings and the length limit. Writing covers keeping untouched lines,
 * appending keys and sections, and refusing line breaks.
 */
#include "base/ConfigFile.h"

#include "TestText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::ConfigFile;

namespace {

class ConfigFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, every path below would point nowhere, so the
        // test stops here.
        ASSERT_TRUE(m_dir.isValid());
        // Only the path is set; the file stays absent until a test writes it, which the
        // missing-file test relies on.
        m_path = m_dir.filePath(QStringLiteral("config.ini"));
    }

    void writeRaw(const QByteArray& content)
    {
        // The QFile closes when it goes out of scope, so the bytes are on disk before any
        // ConfigFile is built from the path.
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QByteArray readRaw() const
    {
        QFile f(m_path);
        // A missing or unreadable file reads as an empty array instead of failing the test here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(ConfigFileTest, ReadsLikeAPrivateProfile)
{
    // The first line is a comment and the next key sits above every section header; the Server
    // section then appears a second time in other case, and the last section uses bare LF endings.
    writeRaw("; comment\r\n"
             "orphan=1\r\n"
             "[Server]\r\n"
             "  IP  =  10.0.0.1  \r\n"
             "port=20116\r\n"
             "ip=second\r\n"
             "[server]\r\n"
             "extra=from second section\r\n"
             "[display]\n"
             "list=y\n"
             "empty=\n");
    ConfigFile config(m_path);
    EXPECT_EQ(config.read("server", "ip"), "10.0.0.1"); // case, trimming, first key wins
    EXPECT_EQ(config.read("SERVER", "Port"), "20116");
    EXPECT_EQ(config.read("server", "extra", "dflt"), "dflt"); // only the first section counts
    EXPECT_EQ(config.read("display", "list"), "y");            // LF-only lines
    EXPECT_EQ(config.read("display", "empty", "dflt"), "");    // present but empty
    EXPECT_EQ(config.read("display", "missing", "dflt"), "dflt");
    // A key above every section header belongs to no section, so asking for it under any name
    // gives the default.
    EXPECT_EQ(config.read("nosection", "orphan", "d"), "d");
    // The file holds no key of this name, so the expected text comes from the constant itself.
    EXPECT_EQ(config.read(korvane::config::kShareTypes), "txt|xls|xlsx|doc|docx|docx|ppt|pptx|jpg|bmp|jpeg|gif|png");
}

TEST_F(ConfigFileTest, MissingFileReadsDefaultsAndWriteCreatesIt)
{
    ConfigFile config(m_path);
    EXPECT_EQ(config.read("server", "ip", "127.0.0.1"), "127.0.0.1");
    ASSERT_TRUE(config.write("server", "ip", "127.0.0.1"));
    ASSERT_TRUE(config.write("server", "port", "20116"));
    ASSERT_TRUE(config.write("EFWindow", "whwnd", "123"));
    // Sections are appended in the order of their first write, keys follow their own section,
    // every line ends in CRLF, and names keep the case given to write.
    EXPECT_EQ(readRaw(), "[server]\r\nip=127.0.0.1\r\nport=20116\r\n[EFWindow]\r\nwhwnd=123\r\n");
}

TEST_F(ConfigFileTest, WritingKeepsEveryOtherLine)
{
    const QByteArray before = "; keep me\r\n[server]\r\nIP=old ; not a comment\r\nport=1\r\n\r\n"
                              "[display]\r\nlist=\r\n";
    writeRaw(before);
    ConfigFile config(m_path);
    ASSERT_TRUE(config.write("SERVER", "ip", g(u"服务器")));
    ASSERT_TRUE(config.write("server", "new", "v"));
    ASSERT_TRUE(config.write("display", "list", ""));
    // The header keeps its stored case while the key takes the case passed to write; the whole old
    // value is replaced, semicolon text included; the new key goes after the section's last key,
    // ahead of the blank line.
    EXPECT_EQ(readRaw(), "; keep me\r\n[server]\r\nip=" + g(u"服务器")
                             + "\r\nport=1\r\nnew=v\r\n\r\n"
                               "[display]\r\nlist=\r\n");
    EXPECT_EQ(config.read("server", "ip"), g(u"服务器"));
    EXPECT_EQ(config.read("display", "list", "d"), "");
}

TEST_F(ConfigFileTest, LongValuesAreReadUpToTheLimitWithoutCuttingACharacter)
{
    ConfigFile config(m_path);
    const QByteArray ascii(20000, 'x');
    ASSERT_TRUE(config.write("s", "k", ascii));
    // All 20000 bytes are written, but read returns only kMaxValueLength of them.
    EXPECT_EQ(config.read("s", "k").size(), ConfigFile::kMaxValueLength);

    QByteArray chinese = "xx";
    // Two ASCII bytes, then two bytes per character; the loop stops at exactly 12000 bytes (2 +
    // 2*5999).
    while (chinese.size() < 12000)
        chinese += g(u"设");
    ASSERT_TRUE(config.write("s", "k", chinese));
    const QByteArray read = config.read("s", "k");
    EXPECT_EQ(read.size(), ConfigFile::kMaxValueLength - 1); // 2 + 2*5118: the next one would cut
    EXPECT_TRUE(chinese.startsWith(read));
}

TEST_F(ConfigFileTest, WriteIntoAMissingFolderFailsAndLeavesNothing)
{
    ConfigFile config(m_dir.filePath(QStringLiteral("no/such/config.ini")));
    EXPECT_FALSE(config.write("server", "ip", "x"));
    // The failed write creates none of the folders along the way.
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("no"))).exists());
}

TEST_F(ConfigFileTest, LineBreaksCannotInjectLines)
{
    ConfigFile config(m_path);
    ASSERT_TRUE(config.write("server", "ip", "10.0.0.1"));
    // A value, key or section holding a line break is refused whole, so nothing reaches the file
    // and the earlier ip stays.
    EXPECT_FALSE(config.write("server", "ip", "x\r\n[EFWindow]\r\nfront=yes"));
    EXPECT_FALSE(config.write("server", "ip\n", "x"));
    EXPECT_FALSE(config.write("a]\n[b", "k", "x"));
    EXPECT_EQ(config.read("server", "ip"), "10.0.0.1");
    EXPECT_EQ(config.read("EFWindow", "front", "unset"), "unset");
}

TEST_F(ConfigFileTest, FileWithoutFinalNewlineGetsOneBeforeTheAddedSection)
{
    writeRaw("[a]\r\nk=1");
    ConfigFile config(m_path);
    ASSERT_TRUE(config.write("b", "k", "2"));
    ASSERT_TRUE(config.write("a", "j", "3"));
    // A CRLF is added after the unterminated k=1 before [b] is appended, and the later key of
    // section a goes into a, ahead of [b].
    EXPECT_EQ(readRaw(), "[a]\r\nk=1\r\nj=3\r\n[b]\r\nk=2\r\n");
}

} // namespace
