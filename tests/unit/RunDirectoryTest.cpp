// Where the client keeps its files: KORVANE_HOME first; the executable's folder when it is
// writable and not the installed copy's; else the user's data folder. The installed copy is
// recognised by its folder, links resolved.
#include "base/RunDirectory.h"

#include "base/InstalledProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korvane::IsInstalledProgram;
using korvane::RunDirectory;

namespace {

class RunDirectoryChoice : public ::testing::Test
{
protected:
    RunDirectoryChoice()
    {
        EXPECT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("usr/lib/korvane"));
        QDir(dir.path()).mkpath(QStringLiteral("build/bin"));
        // A link to the installed folder, as /lib is to /usr/lib on merged systems.
        EXPECT_TRUE(QFile::link(path("usr/lib"), path("lib")));
    }
    QString path(const char* relative) const { return dir.filePath(QString::fromLatin1(relative)); }

    QTemporaryDir dir;
    const QString data = QStringLiteral("/home/u/.local/share/Korvane");
};

TEST_F(RunDirectoryChoice, InstalledCopyKeepsItsFilesInTheDataFolderEvenWhereItCouldWrite)
{
    const QString installed = path("usr/lib/korvane");
    struct Case
    {
        QString home;
        QString program;
        QString expected;
    };
    const Case cases[] = {
        {QString(), installed, data},                                 // the package's client
        {QString(), path("lib/korvane"), data},                       // the same, through a link
        {QString(), path("build/bin"), path("build/bin")},            // a build: beside the program
        {path("home"), installed, QDir(path("home")).absolutePath()}, // KORVANE_HOME wins
        {QString(), path("missing"), data},                           // nowhere to write beside it
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunDirectory::choose(c.home, c.program, installed, data), c.expected) << c.program.toStdString();
}

TEST_F(RunDirectoryChoice, WithoutAnInstalledFolderNothingIsInstalled)
{
    EXPECT_FALSE(IsInstalledProgram(path("usr/lib/korvane"), QString()));
    EXPECT_FALSE(IsInstalledProgram(QString(), path("usr/lib/korvane")));
    EXPECT_FALSE(IsInstalledProgram(path("missing"), path("missing")));
    EXPECT_TRUE(IsInstalledProgram(path("usr/lib/korvane/"), path("lib/korvane")));
    EXPECT_EQ(RunDirectory::choose(QString(), path("build/bin"), QString(), data), path("build/bin"));
}

} // namespace
