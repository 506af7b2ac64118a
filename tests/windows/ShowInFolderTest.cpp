/*
 * Checks that ShowInFolder returns false for a file missing from the temporary folder and for an
 * empty path.
 */
#include "platform/ShowInFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(ShowInFolder, AMissingFileIsNotShown)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    EXPECT_FALSE(korvane::platform::ShowInFolder(std::filesystem::path(temp) / L"korvane no such file.txt"));
    EXPECT_FALSE(korvane::platform::ShowInFolder(std::filesystem::path()));
}

} // namespace
