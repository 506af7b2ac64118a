#include "platform/RestartScripts.h"

#include "platform/ExecutableFormat.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace korvane::platform;

std::string Elf(int elfClass, int machine)
{
    std::string head(64, '\0');
    head.replace(0, 4,
                 "\x7F"
                 "ELF");
    head[4] = char(elfClass);
    head[5] = 1; // little endian
    head[6] = 1;
    head[18] = char(machine & 0xFF);
    head[19] = char(machine >> 8);
    return head;
}

std::string Pe()
{
    std::string head(0x100, '\0');
    head.replace(0, 2, "MZ");
    head[0x3C] = char(0x80);
    head.replace(0x80, 4, std::string("PE\0\0", 4));
    return head;
}

std::string ThisProgram()
{
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    return head;
}

TEST(ExecutableFormat, ClassifiesTheFirstBytes)
{
    EXPECT_EQ(ClassifyExecutable(Pe()).format, ExecutableFormat::WindowsPe);
    const ExecutableKind arm = ClassifyExecutable(Elf(2, 183));
    EXPECT_EQ(arm.format, ExecutableFormat::Elf);
    EXPECT_EQ(arm.elfClass, 2);
    EXPECT_EQ(arm.elfMachine, 183);
    std::string noSignature = Pe();
    noSignature[0x80] = 'X';
    std::string farOffset = Pe();
    farOffset[0x3E] = char(0x7F); // e_lfanew beyond the bytes read
    for (const std::string& other :
         {std::string("#!/bin/sh\necho hello\n"), std::string(), std::string("MZ"), noSignature, farOffset,
          std::string("\x7F"
                      "ELF",
                      4)})
        EXPECT_EQ(ClassifyExecutable(other).format, ExecutableFormat::Other);
}

TEST(ExecutableFormat, OnlyAProgramOfThisPlatformIsNative)
{
    // This test program is an ELF of this machine; the same header for another architecture,
    // another word size, a Windows program and a text are refused.
    EXPECT_TRUE(IsNativeExecutable(ThisProgram()));
    EXPECT_TRUE(IsNativeExecutable(Elf(NativeElfClass(), NativeElfMachine())));
    const int other = NativeElfMachine() == 62 ? 183 : 62;
    EXPECT_FALSE(IsNativeExecutable(Elf(NativeElfClass(), other)));
    EXPECT_FALSE(IsNativeExecutable(Elf(3 - NativeElfClass(), NativeElfMachine())));
    EXPECT_FALSE(IsNativeExecutable(Pe()));
    EXPECT_FALSE(IsNativeExecutable("update ready\r\n"));
}

// The batch names each file quoted, whatever the name holds: a "%" is doubled so that cmd.exe
// does not read it as a variable. (It runs for real under Wine in the Windows tests.)
TEST(RestartScripts, BatchNamesEveryFileQuoted)
{
    const struct
    {
        BatchScriptNames names;
        std::string del;   // the line that deletes the old program
        std::string ren;   // the line that puts the update in its place
        std::string start; // the line that starts it
    } cases[] = {
        {{"C:\\PROGRA~1\\KORVAN~1\\MYKORV~1.EXE", "MYKORV~1.EXE", "my korvane.exe"},
         "del /F /Q \"MYKORV~1.EXE\" >nul 2>&1",
         "ren \"up.tem\" \"my korvane.exe\"",
         "start \"\" \"C:\\PROGRA~1\\KORVAN~1\\MYKORV~1.EXE\""},
        {{"C:\\Program Files\\Korvane\\my korvane.exe", "my korvane.exe", "my korvane.exe"},
         "del /F /Q \"my korvane.exe\" >nul 2>&1",
         "ren \"up.tem\" \"my korvane.exe\"",
         "start \"\" \"C:\\Program Files\\Korvane\\my korvane.exe\""},
        {{"D:\\a&b%PATH%.exe", "a&b%PATH%.exe", "a&b%PATH%.exe"},
         "del /F /Q \"a&b%%PATH%%.exe\" >nul 2>&1",
         "ren \"up.tem\" \"a&b%%PATH%%.exe\"",
         "start \"\" \"D:\\a&b%%PATH%%.exe\""},
    };
    for (const auto& c : cases) {
        const std::string script = FillBatchTemplate(c.names);
        for (const std::string& line : {c.del, c.ren, c.start})
            EXPECT_NE(script.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << script;
        EXPECT_EQ(script.find('<'), std::string::npos) << "a placeholder is left";
        // It ends by deleting itself.
        EXPECT_EQ(script.substr(script.size() - 15), "del Restart.bat");
    }
}

TEST(RestartScripts, ShellQuoteKeepsEveryByte)
{
    EXPECT_EQ(ShellQuote("/opt/korvane/bin/korvane"), "'/opt/korvane/bin/korvane'");
    EXPECT_EQ(ShellQuote("/tmp/my dir/$HOME `x`"), "'/tmp/my dir/$HOME `x`'");
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuote(""), "''");
}

// The POSIX script for real: it waits for the client (here a process that sleeps a second),
// puts the update in its place, starts it, and leaves nothing behind: not the downloaded file,
// not the replacement, not itself.
TEST(RestartScripts, PosixScriptWaitsReplacesStartsAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString run = dir.filePath(QStringLiteral("run dir"));
    const QString app = dir.filePath(QStringLiteral("my app"));
    ASSERT_TRUE(QDir().mkpath(run) && QDir().mkpath(app));
    const QString executable = app + QStringLiteral("/korvane");
    const QString replacement = app + QStringLiteral("/.korvane.update");
    const QString staging = run + QStringLiteral("/up.tem");
    const QString script = run + QStringLiteral("/restart.sh");
    const QString marker = dir.filePath(QStringLiteral("started"));
    const auto write = [](const QString& path, const QByteArray& content, bool executable) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    };
    write(executable, "#!/bin/sh\necho old > '" + marker.toUtf8() + "'\n", true);
    const QByteArray update = "#!/bin/sh\necho new > '" + marker.toUtf8() + "'\n";
    write(replacement, update, true);
    write(staging, update, false);

    QProcess client; // stands in for the running client
    client.start(QStringLiteral("sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(client.waitForStarted());
    const std::string text = PosixRestartScript(long(client.processId()), run.toStdString(), replacement.toStdString(),
                                                executable.toStdString(), staging.toStdString(), script.toStdString());
    write(script, QByteArray::fromStdString(text), true);
    QElapsedTimer clock;
    clock.start();
    QProcess restart;
    restart.start(QStringLiteral("/bin/sh"), {script});
    // The client ends (and is reaped: a zombie would still count as running).
    ASSERT_TRUE(client.waitForFinished(5000));
    ASSERT_TRUE(restart.waitForFinished(10000));
    EXPECT_GE(clock.elapsed(), 500) << "it did not wait for the client";
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i)
        QThread::msleep(50);

    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), "new\n");
    QFile replaced(executable);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), update);
    EXPECT_FALSE(QFile::exists(replacement));
    EXPECT_FALSE(QFile::exists(staging));
    EXPECT_FALSE(QFile::exists(script));
}

} // namespace
