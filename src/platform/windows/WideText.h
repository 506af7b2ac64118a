#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane::platform::windows {

// UTF-16 of the bytes `text` in code page `codePage` (CP_UTF8, 936, ...); nothing when a byte
// sequence is not valid in that code page.
std::optional<std::wstring> ToWide(std::string_view text, unsigned codePage);

// The bytes of `text` in code page `codePage`; nothing when a character has no exact form there
// (no best-fit look-alikes, no default character).
std::optional<std::string> FromWide(std::wstring_view text, unsigned codePage);

} // namespace korvane::platform::windows
