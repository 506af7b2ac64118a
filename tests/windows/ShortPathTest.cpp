/*
 * Checks ShortPathOf on files made in a fresh TestFolder: names with blanks, Chinese characters or
 * long stems get a different, blank-free path to the same file with a stem of at most eight
 * characters, while a missing file's path comes back unchanged.
 */
#include "platform/ShortPath.h"

#include "TestFolder.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using korvane::platform::ShortPathOf;

TEST(ShortPath, AnExistingNameWithBlanksHasABlankFreeShortFormOfTheSameFile)
{
    const TestFolder folder(L"short path");
    for (const wchar_t* name : {L"Korvane Client.exe", L"设备 客户端.exe", L"a name much longer than eight.txt"}) {
        const fs::path file = folder.path() / name;
        // The file must exist before its short form is asked for.
        std::ofstream(file) << "x";
        const fs::path shortForm = ShortPathOf(file);
        EXPECT_NE(shortForm, file);
        EXPECT_EQ(shortForm.wstring().find(L' '), std::wstring::npos) << shortForm.string();
        EXPECT_TRUE(fs::equivalent(shortForm, file));
        EXPECT_LE(shortForm.filename().stem().wstring().size(), 8u);
    }
}

TEST(ShortPath, AMissingFileHasNoShortFormAndThePathComesBack)
{
    const TestFolder folder(L"short path");
    const fs::path missing = folder.path() / L"not here.exe";
    EXPECT_EQ(ShortPathOf(missing), missing);
}

} // namespace
