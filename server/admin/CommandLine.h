#pragma once

#include "core/ServerOptions.h"

#include <QString>
#include <QStringList>

namespace korvane::server {

// The parsed command line: the server's options, and the words of an admin command when one
// was given (for example {"user", "add", "name", ...}).
struct CommandLine
{
    ServerOptions options;
    QStringList adminWords;
    QString configPath;        // --config FILE, whose settings are in `options`
    bool printVersion = false; // `--version` alone: print the program's version and end
    bool ok = true;
    QString error; // why parsing failed
};

CommandLine ParseCommandLine(const QStringList& arguments);

// The usage text printed by --help and after a command line error.
QString UsageText();

} // namespace korvane::server
