// The path of a second start rebuilt from its arguments, and what reaches "exfile".
#include "sharing/HandOff.h"

#include "base/ConfigFile.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class HandOffTest : public testing::Test
{
protected:
    HandOffTest() : config(dir.filePath(QStringLiteral("config.ini"))) {}

    QString makeFile(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return QDir::toNativeSeparators(path);
    }
    QString stored() const { return korvane::gbk::decode(config.read("EFWindow", "exfile")); }

    QTemporaryDir dir;
    korvane::ConfigFile config;
};

TEST_F(HandOffTest, PiecesOfAPathWithBlanksComeBackWhole)
{
    const QString path = makeFile(QStringLiteral(u"My Docs 巡检 a b.txt"));
    const QStringList pieces = path.split(QLatin1Char(' '));
    ASSERT_EQ(pieces.size(), 5);
    const korvane::HandedFile handed = korvane::RecordHandedFile(config, pieces, {});
    EXPECT_TRUE(handed.exists);
    EXPECT_EQ(handed.path, path);
    EXPECT_EQ(stored(), path);
}

// A file manager that passes the path unquoted loses the blanks' number and place: the pieces
// are rejoined with one blank, which names another (missing) file, so nothing is handed over.
TEST_F(HandOffTest, AlteredPathsAreNotHandedOver)
{
    const struct
    {
        QString name;
        bool quotedHandedOver; // config.ini trims its values, so a trailing blank never goes
    } cases[] = {{QStringLiteral("two  blanks.txt"), true},
                 {QStringLiteral(" leading.txt"), true},
                 {QStringLiteral("trailing.txt "), false}};
    for (const auto& c : cases) {
        const QString path = makeFile(c.name);
        const QStringList pieces = c.name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_FALSE(korvane::RecordHandedFile(config, pieces, dir.path()).exists) << c.name.toStdString();
        EXPECT_TRUE(stored().isEmpty()) << c.name.toStdString();
        // Quoted, the argument arrives whole and is taken as it is.
        EXPECT_EQ(korvane::RecordHandedFile(config, {c.name}, dir.path()).exists, c.quotedHandedOver)
            << c.name.toStdString();
        EXPECT_EQ(stored(), c.quotedHandedOver ? path : QString());
        config.write("EFWindow", "exfile", "");
    }
}

TEST_F(HandOffTest, NothingStoredWithoutAnExistingFile)
{
    const struct
    {
        QStringList arguments;
        bool pathEmpty;
    } cases[] = {{{}, true}, {{QString()}, true}, {{QStringLiteral("missing.txt")}, false}, {{dir.path()}, false}};
    for (const auto& c : cases) {
        const korvane::HandedFile handed = korvane::RecordHandedFile(config, c.arguments, dir.path());
        EXPECT_FALSE(handed.exists);
        EXPECT_EQ(handed.path.isEmpty(), c.pathEmpty);
        EXPECT_FALSE(QFile::exists(config.path()));
    }
}

TEST_F(HandOffTest, RelativePathIsTakenFromTheLaunchFolder)
{
    const QString path = makeFile(QStringLiteral("report.txt"));
    const korvane::HandedFile handed = korvane::RecordHandedFile(config, {QStringLiteral("report.txt")}, dir.path());
    EXPECT_TRUE(handed.exists);
    EXPECT_EQ(stored(), path);
}

TEST_F(HandOffTest, PathGbkCannotHoldIsNotHandedOver)
{
    // Stored as GBK with "?" in place of the emoji, it would name another file.
    const QString path = makeFile(QStringLiteral(u"report-\U0001F600.txt"));
    EXPECT_FALSE(korvane::RecordHandedFile(config, {path}, {}).exists);
    EXPECT_TRUE(stored().isEmpty());
}

} // namespace
