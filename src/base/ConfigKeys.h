#pragma once

// Every key of config.ini, with the value it reads as when missing. Keys and sections are
// ASCII, so these literals are their GBK bytes too.
namespace korvane {

struct ConfigKey
{
    const char* section;
    const char* key;
    const char* fallback;
};

namespace config {
inline constexpr ConfigKey kServerIp{"server", "ip", ""};
inline constexpr ConfigKey kServerPort{"server", "port", ""};
inline constexpr ConfigKey kHandOffWindow{"EFWindow", "ehwnd", ""};
inline constexpr ConfigKey kMainWindow{"EFWindow", "whwnd", ""};
inline constexpr ConfigKey kHandedFile{"EFWindow", "exfile", ""};
inline constexpr ConfigKey kStayOnTop{"EFWindow", "front", ""};
inline constexpr ConfigKey kMinimizeOnClose{"EFWindow", "minimize", ""};
inline constexpr ConfigKey kDisplayList{"display", "list", ""};
inline constexpr ConfigKey kLabelHost{"label", "host", ""}; // the host of the label pages
inline constexpr ConfigKey kShareTypes{"share", "type", "txt|xls|xlsx|doc|docx|docx|ppt|pptx|jpg|bmp|jpeg|gif|png"};
} // namespace config

} // namespace korvane
