#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane::platform {

// Conversion between UTF-8 and GBK (code page 936) through the system's own converter: the
// code page 936 tables of Windows, iconv's CP936 elsewhere. Both directions are strict: a text
// that the other side cannot hold exactly gives no result rather than a lossy one, so a caller
// never writes a name that names another file.

// The GBK bytes of `utf8`; nothing when `utf8` is not valid UTF-8 or holds a character that
// GBK lacks.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// The UTF-8 text of the GBK bytes `gbk`; nothing when they are not valid GBK.
std::optional<std::string> GbkToUtf8(std::string_view gbk);

} // namespace korvane::platform
