#include "platform/RestartScripts.h"

#include "platform/ExecutableFormat.h"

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

TEST(RestartScripts, BatchTemplateIsFilledInOrder)
{
    const struct
    {
        BatchScriptNames names;
        std::string del;
    } cases[] = {
        // A name with blanks that has a short form: the short form, as the template has it.
        {{"C:\\PROGRA~1\\KORVAN~1\\MYKORV~1.EXE", "MYKORV~1.EXE", "my korvane.exe"}, "del /F /Q MYKORV~1.EXE"},
        // No short form (short names switched off): the name itself, quoted, so that the line
        // deletes this file and not "my" and "korvane.exe".
        {{"C:\\Program Files\\Korvane\\my korvane.exe", "my korvane.exe", "my korvane.exe"},
         "del /F /Q \"my korvane.exe\""},
        {{"D:\\KORVANE\\KORVANE.EXE", "korvane.exe", "korvane.exe"}, "del /F /Q korvane.exe"},
        {{"D:\\a&b.exe", "a&b.exe", "a&b.exe"}, "del /F /Q \"a&b.exe\""},
    };
    for (const auto& c : cases) {
        const std::string expected = "@echo off \r\n"
                                     "@ping 127.0.0.1 -n 2 >nul\r\n"
                                     + c.del
                                     + "\r\n"
                                       "@ping 127.0.0.1 -n 1 >nul\r\n"
                                       "ren \"up.tem\" \""
                                     + c.names.fileName
                                     + "\"\r\n"
                                       "@ping 127.0.0.1 -n 1 >nul\r\n"
                                       "start \"\" \""
                                     + c.names.shortPath
                                     + "\"\r\n"
                                       "del Restart.bat";
        EXPECT_EQ(FillBatchTemplate(c.names), expected) << c.names.fileName;
    }
}

TEST(RestartScripts, ShellQuoteKeepsEveryByte)
{
    EXPECT_EQ(ShellQuote("/opt/korvane/bin/korvane"), "'/opt/korvane/bin/korvane'");
    EXPECT_EQ(ShellQuote("/tmp/my dir/$HOME `x`"), "'/tmp/my dir/$HOME `x`'");
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuote(""), "''");
}

TEST(RestartScripts, PosixScriptWaitsRenamesStartsAndRemovesItself)
{
    const std::string script = PosixRestartScript(4321, "/run dir", "/opt/my app/.korvane.update",
                                                  "/opt/my app/korvane", "/run dir/restart.sh");
    EXPECT_EQ(script, "#!/bin/sh\n"
                      "# Replaces the client with its downloaded update once the running client has ended.\n"
                      "cd '/run dir' || exit 1\n"
                      "while kill -0 4321 2>/dev/null; do sleep 0.2; done\n"
                      "mv -f -- '/opt/my app/.korvane.update' '/opt/my app/korvane'\n"
                      "'/opt/my app/korvane' </dev/null >/dev/null 2>&1 &\n"
                      "rm -f -- '/run dir/restart.sh'\n");
}

} // namespace
