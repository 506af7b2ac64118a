// The share action's files for Linux desktops, in a temporary data folder: their content, that
// they are rewritten only on change and never over a file of the user's, and that the desktop's
// own tools find and run them.
#include "sharing/DesktopShareMenu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using korvane::DesktopShareMenu;
using Outcome = DesktopShareMenu::Outcome;

namespace {

const QString kCaption = QStringLiteral(u"一键分享");

class DesktopShareMenuTest : public testing::Test
{
protected:
    DesktopShareMenuTest()
    {
        // A program whose path has a blank and quotes: it records the argument it was given.
        program = dir.filePath(QStringLiteral("bin dir/it's \"korvane\""));
        QDir().mkpath(QFileInfo(program).path());
        QFile file(program);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir.filePath(QStringLiteral("ran-with")).toUtf8() + "\"\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    QList<DesktopShareMenu::Entry> write(const QList<QByteArray>& extensions = {"txt", ".png", "docx", "docx"})
    {
        return DesktopShareMenu::write(home(), extensions, kCaption, program);
    }
    QString home() const { return dir.filePath(QStringLiteral("data")); }
    QString path(const QString& relative) const { return QDir(home()).filePath(relative); }
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray ranWith() const
    {
        QFile file(dir.filePath(QStringLiteral("ran-with")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home());
        return env;
    }

    QTemporaryDir dir;
    QString program;
};

const QString kApplication = QStringLiteral("applications/korvane-share.desktop");
const QString kServiceMenu = QStringLiteral("kio/servicemenus/korvane-share.desktop");
const QString kScript = QStringLiteral(u"nautilus/scripts/一键分享");

TEST_F(DesktopShareMenuTest, MimeTypesOfTheExtensionsInOrder)
{
    const QStringList types = DesktopShareMenu::mimeTypes({"txt", ".png", "png", "docx", "nosuchext", ""});
    ASSERT_GE(types.size(), 3);
    EXPECT_EQ(types[0], QStringLiteral("text/plain"));
    EXPECT_TRUE(types.contains(QStringLiteral("image/png")));
    EXPECT_TRUE(
        types.contains(QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")));
    EXPECT_EQ(types.count(QStringLiteral("image/png")), 1);
    EXPECT_FALSE(types.contains(QStringLiteral("application/octet-stream")));
}

TEST_F(DesktopShareMenuTest, WritesTheThreeFilesOnceAndAgainOnlyOnChange)
{
    const QList<DesktopShareMenu::Entry> first = write();
    ASSERT_EQ(first.size(), 3);
    for (const auto& entry : first)
        EXPECT_EQ(entry.outcome, Outcome::Written) << entry.path.toStdString();

    const QByteArray application = read(kApplication);
    EXPECT_TRUE(application.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(application.contains("\nName=" + kCaption.toUtf8() + "\n"));
    EXPECT_TRUE(application.contains("\nNoDisplay=true\n"));
    EXPECT_TRUE(application.contains("\nMimeType=text/plain;image/png;"));
    // Desktop-entry quoting: \" inside the quotes, and the backslash doubled in the value.
    EXPECT_TRUE(application.contains(
        "\nExec=\"" + dir.filePath(QStringLiteral("bin dir/it's \\\\\"korvane\\\\\"")).toUtf8() + "\" %f\n"))
        << application.toStdString();
    EXPECT_TRUE(read(kServiceMenu).contains("\nMimeType=text/plain;image/png;"));
    EXPECT_TRUE(QFileInfo(path(kServiceMenu)).isExecutable());
    EXPECT_TRUE(QFileInfo(path(kScript)).isExecutable());

    const QDateTime written = QFileInfo(path(kApplication)).lastModified();
    for (const auto& entry : write())
        EXPECT_EQ(entry.outcome, Outcome::Unchanged) << entry.path.toStdString();
    EXPECT_EQ(QFileInfo(path(kApplication)).lastModified(), written);

    // Another list of extensions changes the two entries; the script, for every file, stays.
    const QList<DesktopShareMenu::Entry> changed = write({"txt"});
    EXPECT_EQ(changed[0].outcome, Outcome::Written);
    EXPECT_EQ(changed[1].outcome, Outcome::Written);
    EXPECT_EQ(changed[2].outcome, Outcome::Unchanged);
    EXPECT_TRUE(read(kApplication).contains("\nMimeType=text/plain;\n"));
    // Atomic writes leave nothing beside the entry but the MIME cache the desktop's tool rebuilt.
    QStringList left = QDir(path(QStringLiteral("applications"))).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("mimeinfo.cache"));
    EXPECT_EQ(left, QStringList{QStringLiteral("korvane-share.desktop")});
}

TEST_F(DesktopShareMenuTest, FilesOfTheUserAreLeftAlone)
{
    const QByteArray mine = "[Desktop Entry]\nType=Application\nName=mine\nExec=mine %f\n";
    QDir().mkpath(path(QStringLiteral("applications")));
    QFile file(path(kApplication));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(mine);
    file.close();
    const QList<DesktopShareMenu::Entry> entries = write();
    EXPECT_EQ(entries[0].outcome, Outcome::LeftAlone);
    EXPECT_EQ(entries[1].outcome, Outcome::Written);
    EXPECT_EQ(read(kApplication), mine);
}

// Removing takes away the files the client wrote, rebuilds the MIME cache without the entry, and
// leaves a file of the user's where one of them would be.
TEST_F(DesktopShareMenuTest, RemovesItsOwnFilesOnly)
{
    write();
    const QByteArray mine = "[Desktop Entry]\nType=Service\nName=mine\n";
    QFile file(path(kServiceMenu));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(mine);
    file.close();

    const struct
    {
        const char* round;
        QList<Outcome> outcomes;
    } rounds[] = {
        {"first", {Outcome::Removed, Outcome::LeftAlone, Outcome::Removed}},
        {"again", {Outcome::Unchanged, Outcome::LeftAlone, Outcome::Unchanged}},
    };
    for (const auto& round : rounds) {
        const QList<DesktopShareMenu::Entry> entries = DesktopShareMenu::remove(home(), kCaption);
        ASSERT_EQ(entries.size(), 3) << round.round;
        for (qsizetype i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i].outcome, round.outcomes[i]) << round.round << " " << entries[i].path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(kApplication)));
        EXPECT_FALSE(QFileInfo::exists(path(kScript)));
        EXPECT_EQ(read(kServiceMenu), mine);
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
        EXPECT_FALSE(read(QStringLiteral("applications/mimeinfo.cache")).contains("korvane-share.desktop"));
    }
    EXPECT_TRUE(DesktopShareMenu::remove(QString(), kCaption).isEmpty());
}

TEST_F(DesktopShareMenuTest, NothingForUnusableInput)
{
    EXPECT_TRUE(DesktopShareMenu::write(home(), {"txt"}, kCaption, QStringLiteral("/bin/a\nb")).isEmpty());
    EXPECT_TRUE(DesktopShareMenu::write(home(), {"nosuchext", ""}, kCaption, program).isEmpty());
    EXPECT_TRUE(DesktopShareMenu::write(QString(), {"txt"}, kCaption, program).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home()));
}

// The desktop's MIME resolution offers the entry for a .txt file beside the default
// application. gio lists the applications of a type only when the type has a default, so a
// stand-in application of the test's own is made the default in a temporary configuration.
TEST_F(DesktopShareMenuTest, GioOffersTheEntryForTextFiles)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed (scripts/deps.sh installs libglib2.0-bin)";
    write();
    QFile standIn(path(QStringLiteral("applications/stand-in.desktop")));
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write("[Desktop Entry]\nType=Application\nName=stand-in\nExec=/bin/true %f\nMimeType=text/plain;\n");
    standIn.close();

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    const auto run = [&](const QStringList& arguments) {
        QProcess gioProcess;
        gioProcess.setProcessEnvironment(env);
        gioProcess.start(gio, arguments);
        EXPECT_TRUE(gioProcess.waitForFinished(20000));
        EXPECT_EQ(gioProcess.exitCode(), 0) << gioProcess.readAllStandardError().toStdString();
        return gioProcess.readAllStandardOutput();
    };
    run({QStringLiteral("mime"), QStringLiteral("text/plain"), QStringLiteral("stand-in.desktop")});
    const QByteArray out = run({QStringLiteral("mime"), QStringLiteral("text/plain")});
    EXPECT_TRUE(out.contains("stand-in.desktop")) << out.toStdString();
    const qsizetype registered = out.indexOf("Registered applications:");
    ASSERT_GE(registered, 0) << out.toStdString();
    EXPECT_GT(out.indexOf("korvane-share.desktop", registered), registered) << out.toStdString();
    // The entry is offered, never made the default.
    EXPECT_GT(out.indexOf("korvane-share.desktop"), registered) << out.toStdString();
}

// The entry and the script start the program with the file's path, blanks and all.
TEST_F(DesktopShareMenuTest, EntryAndScriptRunTheProgramWithThePath)
{
    write();
    const QString file = dir.filePath(QStringLiteral(u"My Docs/a  b 报告.txt"));
    QDir().mkpath(QFileInfo(file).path());
    QFile(file).open(QIODevice::WriteOnly);

    QProcess script;
    script.start(path(kScript), {file});
    ASSERT_TRUE(script.waitForFinished(20000));
    EXPECT_EQ(script.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(ranWith()), file);

    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    QFile::remove(dir.filePath(QStringLiteral("ran-with")));
    QProcess launch;
    launch.setProcessEnvironment(environment());
    launch.start(gio, {QStringLiteral("launch"), path(kApplication), file});
    ASSERT_TRUE(launch.waitForFinished(20000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    for (int i = 0; i < 200 && ranWith().isEmpty(); ++i)
        QThread::msleep(25);
    EXPECT_EQ(QString::fromUtf8(ranWith()), file);
}

} // namespace
