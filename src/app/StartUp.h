#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

class Client;

// The work done before the login window shows: the run directory's folders, the server
// address, a second start (the file handed to the running instance, or an offer to bring it to
// the front), the file-manager entries of the share action, and the credential store. The login
// window then shows what it left in the account session and watches the keeper.
struct StartUp
{
    Client& client;
    int loginWindowToken = 0; // the login window's endpoint, which a second start brings to the front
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

inline constexpr const char* kStorePassword = "_93";

} // namespace korvane
