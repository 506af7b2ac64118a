#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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

    // Stores the file named by the arguments for sharing and returns its path when it exists,
    // else the empty text. The sharing feature fills it in.
    std::function<QString(const QStringList&)> recordHandedFile;
    // Hands the stored file to the running instance's hand-off endpoint.
    std::function<void(int handOffToken)> signalHandOff;

    enum class Result {
        Continue,
        EndProcess
    };
    Result run();
};

inline constexpr const char* kLocalVersion = "v1.2";
inline constexpr const char* kStorePassword = "_93";

} // namespace korvane
