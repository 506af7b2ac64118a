#include "platform/RestartScripts.h"

namespace korvane::platform {
namespace {

void ReplaceFirst(std::string& text, std::string_view placeholder, std::string_view value)
{
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

bool NeedsQuotes(std::string_view name)
{
    return name.find_first_of(" \t&()[]{}^=;!'+,`") != std::string_view::npos;
}

} // namespace

std::string FillBatchTemplate(const BatchScriptNames& names)
{
    std::string script = "@echo off \r\n"
                         "@ping 127.0.0.1 -n <秒数> >nul\r\n"
                         "del /F /Q <短文件名>\r\n"
                         "@ping 127.0.0.1 -n 1 >nul\r\n"
                         "ren \"up.tem\" \"<文件名>\"\r\n"
                         "@ping 127.0.0.1 -n 1 >nul\r\n"
                         "start \"\" \"<文件路径>\"\r\n"
                         "del Restart.bat";
    // Every placeholder is replaced, so only ASCII and the values' bytes (already in the
    // system's code page) reach the script.
    ReplaceFirst(script, "<文件路径>", names.shortPath);
    ReplaceFirst(script, "<秒数>", "2");
    ReplaceFirst(script, "<短文件名>", NeedsQuotes(names.shortName) ? "\"" + names.shortName + "\"" : names.shortName);
    ReplaceFirst(script, "<文件名>", names.fileName);
    return script;
}

std::string ShellQuote(std::string_view text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string PosixRestartScript(long processId, std::string_view workingDirectory, std::string_view replacement,
                               std::string_view executable, std::string_view script)
{
    const std::string pid = std::to_string(processId);
    const std::string exe = ShellQuote(executable);
    return "#!/bin/sh\n"
           "# Replaces the client with its downloaded update once the running client has ended.\n"
           "cd "
           + ShellQuote(workingDirectory)
           + " || exit 1\n"
             "while kill -0 "
           + pid
           + " 2>/dev/null; do sleep 0.2; done\n"
             "mv -f -- "
           + ShellQuote(replacement) + " " + exe + "\n" + exe
           + " </dev/null >/dev/null 2>&1 &\n"
             "rm -f -- "
           + ShellQuote(script) + "\n";
}

} // namespace korvane::platform
