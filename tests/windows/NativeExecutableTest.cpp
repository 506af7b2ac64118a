/*
 * Checks, on Windows, that the running test program is taken as a native executable, while a
 * 64-byte ELF header for i386, a batch-file line and a path to no file are not.
 */
#include "platform/ExecutableFormat.h"

#include <filesystem>
#include <fstream>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using namespace korvane::platform;

TEST(NativeExecutable, ThisProgramIsNativeAndATextIsNot)
{
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    EXPECT_TRUE(IsNativeExecutableFile(self));

    std::string elf(64, '\0');
    elf.replace(0, 4,
                "\x7F"
                "ELF");
    elf[4] = 1;
    elf[5] = 1;
    elf[18] = 3; // i386
    EXPECT_FALSE(IsNativeExecutable(elf));
    EXPECT_FALSE(IsNativeExecutable("@echo off\r\n"));
    EXPECT_FALSE(IsNativeExecutableFile(std::filesystem::path(self).parent_path() / L"no such program.exe"));
}

} // namespace
