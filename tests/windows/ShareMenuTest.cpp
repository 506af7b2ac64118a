#include "platform/ShareMenu.h"

#include <optional>
#include <string>
#include <windows.h>

#include <gtest/gtest.h>

namespace {

using korvane::platform::RegisterShareMenu;
using korvane::platform::RemoveShareMenu;

std::optional<std::wstring> DefaultValue(HKEY root, const std::wstring& key)
{
    wchar_t value[1024] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

bool KeyExists(HKEY root, const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// Watches the whole of HKEY_LOCAL_MACHINE for a created, deleted or changed key or value.
class MachineWatch
{
public:
    MachineWatch()
    {
        m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_NOTIFY, &m_key);
        m_watching =
            m_key && m_event
            && RegNotifyChangeKeyValue(m_key, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, m_event, TRUE)
                   == ERROR_SUCCESS;
    }
    ~MachineWatch()
    {
        if (m_key)
            RegCloseKey(m_key);
        if (m_event)
            CloseHandle(m_event);
    }
    MachineWatch(const MachineWatch&) = delete;
    MachineWatch& operator=(const MachineWatch&) = delete;

    bool watching() const { return m_watching; }
    bool changed(DWORD waitMilliseconds) const
    {
        return WaitForSingleObject(m_event, waitMilliseconds) == WAIT_OBJECT_0;
    }

    // Proves the watch sees a write: creates and removes a key of its own. Wine and Windows
    // run these tests as an administrator, so the machine's keys are writable here.
    bool seesAMarkerWrite() const
    {
        HKEY marker = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\KorvaneWatchMarker", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &marker, nullptr)
            != ERROR_SUCCESS)
            return false;
        RegCloseKey(marker);
        const bool seen = changed(10000);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\KorvaneWatchMarker");
        return seen;
    }

private:
    HANDLE m_event = nullptr;
    HKEY m_key = nullptr;
    bool m_watching = false;
};

TEST(ShareMenu, RegistersTheQuotedCommandUnderTheUsersClassesOnly)
{
    const std::optional<std::wstring> type = DefaultValue(HKEY_CLASSES_ROOT, L".txt");
    ASSERT_TRUE(type && !type->empty());
    const std::wstring verb = L"\\shell\\一键分享\\command";
    const MachineWatch machine;
    ASSERT_TRUE(machine.watching());

    ASSERT_TRUE(RegisterShareMenu("txt", "一键分享", "C:\\Program Files\\Korvane  2\\korvane.exe"));

    const std::wstring expected = L"\"C:\\Program Files\\Korvane  2\\korvane.exe\" \"%1\"";
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, L"Software\\Classes\\" + *type + verb), expected);
    // Nothing under HKEY_LOCAL_MACHINE changed: the watch has not fired, and fires for a marker
    // written afterwards.
    EXPECT_FALSE(machine.changed(0));
    EXPECT_TRUE(machine.seesAMarkerWrite());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + *type + L"\\shell\\一键分享"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.txt\\shell"));

    // A second start with the extension written with its dot rewrites the same value.
    ASSERT_TRUE(RegisterShareMenu(".txt", "一键分享", "C:\\Korvane\\korvane.exe"));
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, L"Software\\Classes\\" + *type + verb),
              L"\"C:\\Korvane\\korvane.exe\" \"%1\"");
}

TEST(ShareMenu, NothingIsWrittenWithoutAFileTypeOrWithAnEmptyPart)
{
    const MachineWatch machine;
    ASSERT_TRUE(machine.watching());
    EXPECT_FALSE(RegisterShareMenu("korvane-unknown", "一键分享", "C:\\Korvane\\korvane.exe"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\.korvane-unknown"));
    EXPECT_FALSE(RegisterShareMenu("", "一键分享", "C:\\Korvane\\korvane.exe"));
    EXPECT_FALSE(RegisterShareMenu("txt", "", "C:\\Korvane\\korvane.exe"));
    EXPECT_FALSE(RegisterShareMenu("txt", "一键分享", ""));
    EXPECT_FALSE(machine.changed(0));
    EXPECT_TRUE(machine.seesAMarkerWrite());
}

// The entry a program wrote goes, and only that: an entry of the same caption that runs another
// program stays, as does the file type's shell key.
TEST(ShareMenu, RemovesItsOwnEntryOnly)
{
    const std::optional<std::wstring> type = DefaultValue(HKEY_CLASSES_ROOT, L".txt");
    ASSERT_TRUE(type && !type->empty());
    const std::wstring entry = L"Software\\Classes\\" + *type + L"\\shell\\一键分享";
    const std::string ours = "C:\\用户 程序\\Korvane\\korvane.exe";
    const std::string other = "C:\\Other\\share.exe";
    const struct
    {
        const char* registered; // nothing registered when null
        std::string removing;
        const wchar_t* left; // the command left behind, none when null
    } cases[] = {
        {ours.c_str(), ours, nullptr},
        {other.c_str(), ours, L"\"C:\\Other\\share.exe\" \"%1\""},
        {nullptr, ours, nullptr},
    };
    const MachineWatch machine;
    ASSERT_TRUE(machine.watching());
    for (const auto& c : cases) {
        if (c.registered) {
            ASSERT_TRUE(RegisterShareMenu("txt", "一键分享", c.registered));
        }
        EXPECT_TRUE(RemoveShareMenu(".txt", "一键分享", c.removing)) << (c.registered ? c.registered : "none");
        const std::optional<std::wstring> left = DefaultValue(HKEY_CURRENT_USER, entry + L"\\command");
        if (c.left) {
            EXPECT_EQ(left, std::wstring(c.left));
            EXPECT_TRUE(RemoveShareMenu("txt", "一键分享", c.registered));
        } else {
            EXPECT_EQ(left, std::nullopt) << (c.registered ? c.registered : "none");
        }
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, entry));
        EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\" + *type + L"\\shell"));
    }
    // Nothing to remove for an extension without a file type, and nothing under
    // HKEY_LOCAL_MACHINE was touched.
    EXPECT_TRUE(RemoveShareMenu("korvane-unknown", "一键分享", ours));
    EXPECT_FALSE(machine.changed(0));
    EXPECT_TRUE(machine.seesAMarkerWrite());
}

} // namespace
