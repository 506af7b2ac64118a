#include "platform/Restart.h"

#include "../../src/platform/windows/RestartBatch.h"
#include "TestFolder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace korvane::platform;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path ProbeProgram()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / L"restart_probe.exe";
}

// Waits until the started program has written its marker and the script has deleted itself.
// The script waits about a second by design; the limit only keeps a broken run from hanging.
bool AwaitRestart(const fs::path& folder)
{
    for (int i = 0; i < 600; ++i) {
        if (fs::exists(folder / L"started.txt") && !fs::exists(folder / L"Restart.bat"))
            return true;
        Sleep(100);
    }
    return false;
}

struct RestartCase
{
    const wchar_t* executableName;
    bool shortNames;      // false: a volume that keeps no short names (the path comes back as it is)
    bool slashes = false; // the paths given with "/", as Qt gives them
};

class RestartScript : public testing::TestWithParam<RestartCase>
{};

TEST_P(RestartScript, ReplacesTheExecutableStartsItAndDeletesItself)
{
    const TestFolder folder(L"restart run");
    const std::string probe = ReadFile(ProbeProgram());
    ASSERT_FALSE(probe.empty());
    const std::string update = probe + "KORVANE-UPDATE-MARKER";
    const fs::path executable = folder.path() / GetParam().executableName;
    WriteFile(executable, probe);
    WriteFile(folder.path() / L"up.tem", update);
    // A file the old script's unquoted "del" would also delete for a name with blanks.
    WriteFile(folder.path() / L"Korvane", "keep");

    const bool slashes = GetParam().slashes;
    const auto given = [slashes](const fs::path& path) { return slashes ? fs::path(path.generic_wstring()) : path; };
    const RestartRequest request{given(folder.path()), given(executable), given(folder.path() / L"up.tem"),
                                 long(GetCurrentProcessId())};
    const auto sameName = [](const fs::path& path) { return path; };
    const RestartOutcome outcome =
        GetParam().shortNames ? WriteRestartScript(request) : windows::WriteRestartScriptWith(request, sameName);
    ASSERT_EQ(outcome, RestartOutcome::Started);
    ASSERT_TRUE(AwaitRestart(folder.path()));

    EXPECT_EQ(ReadFile(executable), update);
    EXPECT_FALSE(fs::exists(folder.path() / L"up.tem"));
    EXPECT_FALSE(fs::exists(folder.path() / L"Restart.bat"));
    EXPECT_EQ(ReadFile(folder.path() / L"Korvane"), "keep");
    // The program that ran is the replaced executable, whichever form of its path started it.
    const std::string started = ReadFile(folder.path() / L"started.txt");
    std::wstring startedPath(started.size(), L'\0');
    startedPath.resize(std::size_t(MultiByteToWideChar(CP_UTF8, 0, started.data(), int(started.size()),
                                                       startedPath.data(), int(startedPath.size()))));
    EXPECT_TRUE(fs::equivalent(fs::path(startedPath), executable)) << started;
}

INSTANTIATE_TEST_SUITE_P(Names, RestartScript,
                         testing::Values(RestartCase{L"Korvane Client.exe", true},
                                         RestartCase{L"Korvane Client.exe", false},
                                         RestartCase{L"设备 客户端.exe", true}, RestartCase{L"设备 客户端.exe", false},
                                         RestartCase{L"korvane.exe", true}, RestartCase{L"设备 客户端.exe", true, true},
                                         RestartCase{L"Korvane Client.exe", false, true}));

// The user may read the "更新成功" box for as long as they like: the script waits for the old
// program to end before it replaces it, however long that takes within its bound.
TEST(RestartScriptWait, ReplacesTheExecutableOnlyOnceTheOldProgramHasEnded)
{
    const TestFolder folder(L"restart wait");
    const std::string probe = ReadFile(ProbeProgram());
    ASSERT_FALSE(probe.empty());
    const std::string update = probe + "KORVANE-UPDATE-MARKER";
    const fs::path executable = folder.path() / L"Korvane Client.exe";
    WriteFile(executable, probe);
    WriteFile(folder.path() / L"up.tem", update);

    std::wstring commandLine = L"\"" + executable.wstring() + L"\" hold";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION old{};
    ASSERT_TRUE(CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.path().c_str(), &startup, &old));
    CloseHandle(old.hThread);

    const RestartRequest request{folder.path(), executable, folder.path() / L"up.tem", long(old.dwProcessId)};
    ASSERT_EQ(WriteRestartScript(request), RestartOutcome::Started);
    // Longer than the fixed wait the script once had.
    Sleep(4000);
    EXPECT_EQ(ReadFile(executable), probe);
    EXPECT_TRUE(fs::exists(folder.path() / L"up.tem"));
    EXPECT_FALSE(fs::exists(folder.path() / L"started.txt"));

    WriteFile(folder.path() / L"release.txt", "");
    EXPECT_EQ(WaitForSingleObject(old.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(old.hProcess);
    ASSERT_TRUE(AwaitRestart(folder.path()));
    EXPECT_EQ(ReadFile(executable), update);
    EXPECT_FALSE(fs::exists(folder.path() / L"up.tem"));
}

TEST(RestartScriptRefusal, NothingIsReplacedForAForeignUpdateAnotherFolderOrAMissingExecutable)
{
    const TestFolder folder(L"restart refused");
    const fs::path executable = folder.path() / L"Korvane Client.exe";
    const std::string probe = ReadFile(ProbeProgram());
    WriteFile(executable, probe);
    WriteFile(folder.path() / L"up.tem", "\x7F"
                                         "ELF and more bytes than a header needs, but not a PE");
    const RestartRequest request{folder.path(), executable, folder.path() / L"up.tem", long(GetCurrentProcessId())};
    EXPECT_EQ(WriteRestartScript(request), RestartOutcome::NotForThisPlatform);
    EXPECT_FALSE(fs::exists(folder.path() / L"Restart.bat"));
    EXPECT_EQ(ReadFile(executable), probe);

    // The script renames "up.tem" in its working directory: a run directory elsewhere is refused.
    WriteFile(folder.path() / L"up.tem", probe);
    const fs::path elsewhere = folder.path() / L"elsewhere";
    fs::create_directories(elsewhere);
    const RestartRequest otherFolder{elsewhere, executable, folder.path() / L"up.tem", long(GetCurrentProcessId())};
    EXPECT_EQ(WriteRestartScript(otherFolder), RestartOutcome::Failed);
    EXPECT_FALSE(fs::exists(elsewhere / L"Restart.bat"));
    EXPECT_EQ(ReadFile(executable), probe);

    const RestartRequest missing{folder.path(), folder.path() / L"gone.exe", folder.path() / L"up.tem", 1};
    EXPECT_EQ(WriteRestartScript(missing), RestartOutcome::ExecutableMissing);
    EXPECT_FALSE(fs::exists(folder.path() / L"Restart.bat"));
}

} // namespace
