#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

class ConfigFile;
class CredentialStore;
class Prompter;
class RunDirectory;
struct Records;

// The work done while the login window is being created, up to opening the credential store.
// The window then loads the credentials, shows the status and starts the keeper.
struct StartUp
{
    RunDirectory& runDirectory;
    ConfigFile& config;
    Records& records;
    Prompter& prompter;
    CredentialStore& store;
    int loginWindowToken = 0; // this instance's login window endpoint
    QString executablePath;   // for the file-manager entries
    QStringList arguments;    // the command line without the program name
    QString launchDirectory;  // the folder the program was started in, for a relative file argument
    // The desktop's data folder ($XDG_DATA_HOME) that receives the file-manager entries of the
    // share action on Linux desktops; empty: none are written (Windows, tests).
    QString desktopDataHome;

    enum class Result {
        Continue,
        EndProcess
    };
    Result run();
};

inline constexpr const char* kLocalVersion = "v1.2";
inline constexpr const char* kStorePassword = "_93";

} // namespace korvane
