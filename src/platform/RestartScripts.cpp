#include "platform/RestartScripts.h"

namespace korvane::platform {
namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

// A name inside a quoted word of a batch file: "%" doubled.
std::string BatchLiteral(std::string_view name)
{
    std::string out;
    for (char c : name) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

} // namespace

std::string FillBatchTemplate(const BatchScriptNames& names)
{
    // The old program cannot be deleted while it runs: the script tries again every second until
    // the client has ended (two minutes at the most), and only then puts the update in its place
    // and starts it. When the client never ends, nothing is replaced and the update is dropped.
    std::string script = "@echo off \r\n"
                         "set /a tries=0\r\n"
                         ":wait\r\n"
                         "del /F /Q \"<短文件名>\" >nul 2>&1\r\n"
                         "if not exist \"<短文件名>\" goto replace\r\n"
                         "set /a tries+=1\r\n"
                         "if %tries% geq 120 goto dropped\r\n"
                         "@ping 127.0.0.1 -n 2 >nul\r\n"
                         "goto wait\r\n"
                         ":replace\r\n"
                         "ren \"up.tem\" \"<文件名>\"\r\n"
                         "start \"\" \"<文件路径>\"\r\n"
                         "goto end\r\n"
                         ":dropped\r\n"
                         "del /F /Q \"up.tem\"\r\n"
                         ":end\r\n"
                         "del Restart.bat";
    // Every placeholder is replaced, so only ASCII and the values' bytes (already in the
    // system's code page) reach the script; a "%" in a name is doubled, or cmd.exe would read
    // it as a variable.
    ReplaceAll(script, "<文件路径>", BatchLiteral(names.shortPath));
    ReplaceAll(script, "<短文件名>", BatchLiteral(names.shortName));
    ReplaceAll(script, "<文件名>", BatchLiteral(names.fileName));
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
                               std::string_view executable, std::string_view staging, std::string_view script)
{
    const std::string pid = std::to_string(processId);
    const std::string exe = ShellQuote(executable);
    const std::string cleanUp =
        "rm -f -- " + ShellQuote(replacement) + " " + ShellQuote(staging) + " " + ShellQuote(script) + "\n";
    return "#!/bin/sh\n"
           "# Replaces the client with its downloaded update once the running client has ended (two\n"
           "# minutes at the most: otherwise nothing is replaced), then removes what the update left.\n"
           "cd "
           + ShellQuote(workingDirectory)
           + " || exit 1\n"
             "tries=0\n"
             "while kill -0 "
           + pid
           + " 2>/dev/null; do\n"
             "    tries=$((tries + 1))\n"
             "    if [ \"$tries\" -ge 600 ]; then\n"
             "        "
           + cleanUp
           + "        exit 1\n"
             "    fi\n"
             "    sleep 0.2\n"
             "done\n"
             "if mv -f -- "
           + ShellQuote(replacement) + " " + exe + "; then\n    " + exe
           + " </dev/null >/dev/null 2>&1 &\n"
             "fi\n"
           + cleanUp;
}

} // namespace korvane::platform
