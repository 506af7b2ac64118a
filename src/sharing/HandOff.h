#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

class ConfigFile;

// The path a second start was given, as RecordHandedFile rebuilt it.
struct HandedFile
{
    QString path;        // absolute, with the platform's separators; empty without arguments
    bool exists = false; // it names an existing file, and has been stored in "exfile"
};

// Rebuilds the path of the file to share from the command-line arguments: the arguments are
// joined with one blank, since a file manager that passes the path unquoted splits a path with
// blanks into pieces (an argument that was quoted arrives whole). A relative path is taken from
// `launchDirectory`, the folder the program was started in. When the result names an existing
// file it is stored in "exfile" as GBK; a path that GBK or config.ini cannot hold (a character
// outside GBK, a blank at its end) is not handed over, since it would come back as the name of
// another file.
HandedFile RecordHandedFile(ConfigFile& config, const QStringList& arguments, const QString& launchDirectory);

// Tells the running instance that owns the hand-off endpoint `token` to take the file stored in
// "exfile". Returns only after the receiver has taken it (and sent "一备" when the file could be
// opened); false when nobody answered.
bool SignalHandOff(int token);

} // namespace korvane
